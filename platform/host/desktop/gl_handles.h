// Owning handles for OpenGL ES objects: each deletes its object when it goes, and moves.
// Make them only while a context is current, and let them go before it does.
#pragma once

#include <GLES3/gl3.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <void (*Delete)(GLuint)>
class GlObject {
public:
    GlObject() = default;
    explicit GlObject(GLuint id) : id_(id) {}
    ~GlObject() { Reset(); }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    [[nodiscard]] GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        if (id_ != 0) Delete(std::exchange(id_, 0));
    }

private:
    GLuint id_ = 0;
};

namespace gl_delete {
inline void Buffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void VertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void Texture(GLuint id) { glDeleteTextures(1, &id); }
inline void Framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void Renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
inline void Shader(GLuint id) { glDeleteShader(id); }
inline void Program(GLuint id) { glDeleteProgram(id); }
}  // namespace gl_delete

using GlBuffer = GlObject<gl_delete::Buffer>;
using GlVertexArray = GlObject<gl_delete::VertexArray>;
using GlTexture = GlObject<gl_delete::Texture>;
using GlFramebuffer = GlObject<gl_delete::Framebuffer>;
using GlRenderbuffer = GlObject<gl_delete::Renderbuffer>;
using GlShader = GlObject<gl_delete::Shader>;
using GlProgram = GlObject<gl_delete::Program>;

template <class Handle, void (*Generate)(GLsizei, GLuint*)>
[[nodiscard]] Handle MakeGl() {
    GLuint id = 0;
    Generate(1, &id);
    if (id == 0) throw RenderError("OpenGL could not create an object");
    return Handle(id);
}

[[nodiscard]] inline GlBuffer MakeBuffer() { return MakeGl<GlBuffer, glGenBuffers>(); }
[[nodiscard]] inline GlVertexArray MakeVertexArray() { return MakeGl<GlVertexArray, glGenVertexArrays>(); }
[[nodiscard]] inline GlTexture MakeTexture() { return MakeGl<GlTexture, glGenTextures>(); }
[[nodiscard]] inline GlFramebuffer MakeFramebuffer() { return MakeGl<GlFramebuffer, glGenFramebuffers>(); }
[[nodiscard]] inline GlRenderbuffer MakeRenderbuffer() { return MakeGl<GlRenderbuffer, glGenRenderbuffers>(); }

// Compiles and links; throws RenderError with the driver's log when either fails.
[[nodiscard]] GlProgram BuildProgram(std::string_view name, std::string_view vertexSource,
                                     std::string_view fragmentSource);

// A colour and depth target of its own, for pictures that never reach a window.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    void Bind() const;
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    int width_;
    int height_;
    GlFramebuffer framebuffer_;
    GlRenderbuffer colour_;
    GlRenderbuffer depth_;
};

}  // namespace platform
