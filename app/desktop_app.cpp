/*
 * Runs the game with real drawing, either live in a window with sound and an overlay, or hidden,
 * stepping the simulation and writing one frame to a PNG. Both ways open video first, then the
 * window that carries the GL context, then the renderer that needs it, and the local objects are
 * torn down in the reverse order. Both finish by checking that the last save was committed, which
 * decides between success and exit code 1. In window mode a missing display is handed back as an
 * outcome, so that the caller can run something else.
 */
#include "app/desktop_app.h"

#include "app/bot.h"
#include "app/commands.h"

#include <chrono>
#include <fstream>
#include <iomanip>
#include <ostream>

#include "app/game_app.h"
#include "platform/host/desktop/audio_out.h"
#include "platform/host/desktop/desktop_host.h"
#include "platform/host/desktop/frame_pacing.h"
#include "platform/host/desktop/renderer.h"
#include "platform/host/desktop/screen_overlay.h"
#include "platform/host/desktop/screenshot.h"
#include "platform/host/desktop/sdl_window.h"
#include "platform/scene/load_context.h"
#include "platform/services/local_device.h"

using namespace platform;

// Shared with the `sim` command. An existing file is replaced, and binary mode keeps line ends the
// same on each platform. The callers turn a false result into exit code 1.
bool WriteDumpFile(const GameSession& session, const std::string& file, std::ostream& err) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        err << "throng: cannot write the dump to " << file << "\n";
        return false;
    }
    out << session.Dump().dump(2) << "\n";
    return static_cast<bool>(out);
}

namespace {

void PrintFrameStats(const FrameStats::Summary& s, double pacedRate, const RenderStats& last, int width, int height,
                     std::ostream& out) {
    // The stream belongs to the caller, and fixed notation with one decimal would stick to it and
    // change numbers printed later, so both settings are put back at the end.
    const auto flags = out.flags();
    const auto precision = out.precision();
    out << std::fixed << std::setprecision(1) << "window stats: " << s.frames << " frames in " << s.seconds << " s, "
        << s.framesPerSecond << " frames per second (paced to " << pacedRate << "); work " << s.meanWorkMs
        << " ms mean, " << s.p95WorkMs << " ms p95 (" << s.unpacedFramesPerSecond
        << " frames per second unpaced); last frame " << width << "x" << height << ", " << last.drawCalls
        << " draw calls, " << last.triangles << " triangles\n";
    out.flags(flags);
    out.precision(precision);
}

}  // namespace

// Plays until the host ends the loop, the stop flag is set or the time limit passes. Look at
// outcome before the returned code: with no display the code is 0 although nothing was played.
int RunWindow(const WindowRunOptions& options, const std::atomic<bool>& stop, std::ostream& out, std::ostream& err,
              WindowOutcome& outcome) {
    outcome = WindowOutcome::Ran;
    std::string error;
    // Kept outside the try block, so video outlives the window, the renderer and the audio created
    // inside it.
    auto video = SdlVideo::Open(VideoUse::Window, error);
    if (!video) {
        outcome = WindowOutcome::NoDisplay;
        err << "throng: no display (" << error << "); the bot plays headless instead, to the first popup, on "
            << (options.dataDir.empty() ? "a temporary save" : "the save in " + options.dataDir)
            << " (a window needs DISPLAY or WAYLAND_DISPLAY: a desktop session, or xvfb-run)\n";
        return 0;
    }
    try {
        GlWindow window({.title = "Throng", .width = options.width, .height = options.height});
        const SystemClock clock;
        // Outlives the session: the ad service calls it.
        ScreenOverlay overlay;
        RunOptions run;
        // A real window plays on the player's own save unless a folder was named.
        run.dataDir = options.dataDir.empty() ? GameApp::PlayerDataDir() : options.dataDir;
        run.layoutFile = options.layoutFile;
        run.level = options.level;
        // The session gets the size in pixels, which can differ from the size asked for: on a
        // double-density screen a 540x960 window may have 1080x1920 pixels.
        std::tie(run.width, run.height) = window.drawableSize();
        GameSession session(run, clock);
        // After the session (the mixer it reads) and gone before it.
        std::unique_ptr<AudioOut> audio = AudioOut::Open(session.mixer(), error);
        // Missing sound does not stop the game. The host below is then given a null audio pointer,
        // and the dump goes without the audio lock.
        if (!audio) err << "throng: no sound (" << error << ")\n";
        GlRenderer renderer;
        DesktopHost host(session.world(), session.input(), session.display(), session.mixer(), window, renderer,
                         audio.get(), &overlay);
        LocalServices& services = session.services();
        services.ads.SetPresenter(
            [&overlay](const AdInfo& ad, AdControls controls) { overlay.Present(ad, std::move(controls)); });

        // Counting the toasts already there keeps those from startup from popping up on the first
        // frame.
        std::size_t toastsShown = services.device.Toasts().size();
        while (host.Frame()) {
            // The banner is looked up anew after each frame, so there is no state to keep in step
            // here. It counts as shown only when it is both visible and loaded.
            const auto banner = services.ads.Banner(services.ads.Settings().account.bannerUnit);
            overlay.SetBanner(banner && banner->visible && banner->loaded ? std::optional(banner->position)
                                                                          : std::nullopt);
            // If several toasts arrive within one frame, the newest is shown and the others are
            // passed over: with 2 counted and 4 in the list, the fourth appears.
            if (const auto toasts = services.device.Toasts(); toasts.size() > toastsShown) {
                toastsShown = toasts.size();
                overlay.Toast(toasts.back());
            }
            // The game's own real time: a slow machine gets as many frames, only later.
            const double elapsed = session.world().time().unscaledTime;
            // Starts the measurement once, after the chosen delay, so that slow first frames can
            // be kept out of the figures.
            if (options.stats && !host.stats() && elapsed >= options.statsAfter) host.StartStats();
            // Asks the host to quit instead of breaking out, so the loop ends by way of Frame().
            // An unset limit means no limit, whereas a limit of 0 ends the run after the first
            // frame.
            if (stop.load() || (options.seconds && elapsed >= *options.seconds)) host.Quit();
        }
        const auto& t = session.world().time();
        out << "window: " << t.frameCount << " frames, " << t.unscaledTime << " s\n";
        if (options.stats) {
            const auto [w, h] = window.drawableSize();
            // A run that ended before --stats-after has no statistics, and an empty summary is
            // printed in their place. The rate is the inverse of the frame interval: 1/60 s gives
            // 60.
            PrintFrameStats(host.stats() ? host.stats()->Summarise() : FrameStats::Summary{},
                            1.0 / FrameInterval(session.display()), renderer.stats(), w, h, out);
        }
        if (!options.dumpFile.empty()) {
            // The audio output reads the same mixer as the session, so it is held off while the
            // dump is made. Without sound the lock stays empty. The block ends the hold before the
            // save check.
            std::unique_lock<std::mutex> lock;
            if (audio) lock = audio->Lock();
            if (!WriteDumpFile(session, options.dumpFile, err)) return 1;
        }
        // The save at quit is the player's last chance to keep the run; one that did not commit
        // must not end as a success.
        return ReportUnsavedRun(session.store(), "throng window: ", err) ? 0 : 1;
    } catch (const RenderError& e) {
        err << "throng: " << e.what() << "\n";
        return 1;
    } catch (const StartupError& e) {
        ReportStartupError(err, "throng: ", e);
        return 1;
    } catch (const LoadError& e) {
        err << "throng: " << e.what() << "\n";
        return 1;
    }
}

namespace {

using SteadyClock = std::chrono::steady_clock;

double Milliseconds(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

// Simulates up to the moment wanted, captures that frame, draws it offscreen and writes the PNG.
// Exit codes follow `sim`: 1 for a failure and 3 for a popup that did not open, in which case the
// picture is written all the same.
int RunShot(const ShotOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    auto video = SdlVideo::Open(VideoUse::Offscreen, error);
    if (!video) {
        err << "throng shot: cannot draw (" << error << ")\n";
        return 1;
    }
    try {
        // The window only carries the context; the picture is drawn at the simulated size.
        GlWindow window({.title = "Throng shot", .width = 16, .height = 16, .resizable = false, .hidden = true});
        GlRenderer renderer;
        GameApp app(options.run);
        // With --bot the bot plays up to the picture, as it would in `throng sim --bot`.
        Bot bot;
        if (options.run.bot) app.host().SetBeforeStep([&bot](InputState& input) { bot.BeforeFrame(input); });
        World& world = app.world();
        const double dt = options.run.dt;
        const std::string& until = options.run.until;
        bool reached = false;
        // Stops one frame short of the time, because the last frame is stepped separately with the
        // capture hook set. With a dt of 0.02 and 1 s, 49 frames reach 0.98 and the captured one
        // ends at 1.00.
        while (!app.host().quit() && world.time().unscaledTime + dt + 1e-9 < options.run.seconds) {
            app.Frame();
            // As in `throng sim`: the frame after the popup opened shows its content.
            if (!until.empty() && GameApp::PopupOpen(until)) {
                reached = true;
                break;
            }
        }
        // The last frame is drawn as a window would draw it: from inside its step.
        world.SetRenderHook([&] { renderer.Capture(world); });
        // A popup that was reached gets its extra frame even if the time is up. When the game has
        // quit or no time is left, as with --seconds 0, no step is taken and the world is captured
        // as it stands.
        if (!app.host().quit() && (reached || world.time().unscaledTime + 1e-9 < options.run.seconds)) app.Frame();
        else renderer.Capture(world);
        // The hook has done its work; the timing loop below calls Capture itself, and later steps
        // should not replace the captured frame.
        world.SetRenderHook(nullptr);

        const int w = options.run.width;
        const int h = options.run.height;
        const OffscreenTarget target(w, h);
        // Must come before Draw and ReadPixels, so that both work on the target of the requested
        // size and not on the 16x16 window.
        target.Bind();
        renderer.Draw(w, h);
        glFinish();
        const std::vector<std::uint8_t> pixels = ReadPixels(w, h);
        if (!WritePng(options.outFile, w, h, pixels)) {
            err << "throng shot: cannot write " << options.outFile << "\n";
            return 1;
        }
        out << "shot: wrote " << options.outFile << " (" << w << "x" << h << ", " << world.time().unscaledTime
            << " s)\n";
        if (options.stats) {
            // Drawing the same frame again shows the steady cost of one frame at this size.
            constexpr int kFrames = 30;
            FrameStats times;
            for (int i = 0; i < kFrames; ++i) {
                const auto begin = SteadyClock::now();
                renderer.Capture(world);
                renderer.Draw(w, h);
                // Waits until the GPU is done. Without it the clock would measure little more than
                // the time to issue the commands.
                glFinish();
                const double seconds = Milliseconds(SteadyClock::now() - begin) / 1e3;
                // The same time goes in twice because nothing paces these frames: the whole of
                // each one is work.
                times.Add(seconds, seconds);
            }
            const FrameStats::Summary drawn = times.Summarise();
            const double perFrame = drawn.meanWorkMs;
            const RenderStats& s = renderer.stats();
            // The rate follows from the mean, so 4 ms a frame prints as 250 frames per second. The
            // draw calls and triangles are those of the last repeat.
            out << "shot: " << w << "x" << h << ", " << s.drawCalls << " draw calls, " << s.triangles << " triangles, "
                << "render " << perFrame << " ms a frame, p95 " << drawn.p95WorkMs << " ms (" << 1000.0 / perFrame
                << " frames per second; capture " << s.captureMilliseconds << " ms, issuing " << s.drawMilliseconds
                << " ms)" << (renderer.placeholderView() ? ", no main camera: stand-in view" : "") << "\n";
        }
        // Comes after the picture and the timing, so that shutting down cannot change what they
        // show, and before the save check, which needs the write made at quit.
        app.Quit();
        if (!ReportUnsavedRun(app.store(), "throng shot: ", err)) return 1;
        if (!until.empty() && !reached) {
            err << "throng shot: no " << until << " popup within " << options.run.seconds << " s\n";
            return 3;
        }
        return 0;
    } catch (const RenderError& e) {
        err << "throng shot: " << e.what() << "\n";
        return 1;
    } catch (const StartupError& e) {
        err << "throng shot: " << e.what() << "\n";
        return 1;
    } catch (const LoadError& e) {
        err << "throng shot: " << e.what() << "\n";
        return 1;
    }
}
