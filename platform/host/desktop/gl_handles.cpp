/*
 * Builds shader programs and an offscreen framebuffer on the owning handles, throwing RenderError
 * when the driver refuses. BuildProgram compiles both stages, then attaches and links them, so a
 * caller only gets a linked program. OffscreenTarget makes its storage once in the constructor,
 * and Bind directs drawing there. Handles are locals or members, so a throw halfway deletes what
 * was already made.
 */
#include "platform/host/desktop/gl_handles.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

GlShader Compile(std::string_view name, GLenum stage, std::string_view source) {
    GlShader shader(glCreateShader(stage));
    if (!shader) throw RenderError("OpenGL could not create a shader");
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    // The length is passed along because a string_view need not end in a null character.
    glShaderSource(shader.get(), 1, &text, &length);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint size = 0;
        glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &size);
        // At least one byte even when the driver reports no log. Reading it through c_str stops at
        // the driver's null, which keeps padding out of the message.
        std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
        glGetShaderInfoLog(shader.get(), size, nullptr, log.data());
        throw RenderError(std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                          " shader does not compile: " + log.c_str());
    }
    return shader;
}

}  // namespace

GlProgram BuildProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    const GlShader vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    const GlShader fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    GlProgram program(glCreateProgram());
    if (!program) throw RenderError("OpenGL could not create a program");
    // The shaders are deleted when this function returns; OpenGL keeps attached ones alive as long
    // as the program needs them.
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    glLinkProgram(program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint size = 0;
        glGetProgramiv(program.get(), GL_INFO_LOG_LENGTH, &size);
        std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
        glGetProgramInfoLog(program.get(), size, nullptr, log.data());
        throw RenderError(std::string(name) + " program does not link: " + log.c_str());
    }
    return program;
}

// Leaves framebuffer 0 bound, so Bind must be called before drawing into the target.
OffscreenTarget::OffscreenTarget(int width, int height)
    : width_(width),
      height_(height),
      framebuffer_(MakeFramebuffer()),
      colour_(MakeRenderbuffer()),
      depth_(MakeRenderbuffer()) {
    glBindRenderbuffer(GL_RENDERBUFFER, colour_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Unbound before the status is judged, so a throw does not leave a framebuffer bound that is
    // about to be deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw RenderError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                          " picture to draw into");
}

void OffscreenTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    // The viewport belongs to the context, not to the framebuffer, so changing targets has to set
    // it as well.
    glViewport(0, 0, width_, height_);
}

}  // namespace platform
