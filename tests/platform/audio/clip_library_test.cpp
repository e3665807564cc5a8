/*
 * Checks how clips are found by resource path under a root folder and kept for later calls. The
 * library is static and shared by the whole process, so the fixture points it at a temporary
 * folder with one sound and puts the default root back afterwards. Successful loads are kept until
 * the root is set again, while a failed load is tried afresh.
 */
#include "platform/audio/clip_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/audio/temp_dir.h"

namespace platform {
namespace {

class ClipLibraryTest : public ::testing::Test {
protected:
    ClipLibraryTest() {
        std::filesystem::create_directories(dir.path() / "Sounds");
        Write("Sounds/Beep.wav", 0.5f);
        ClipLibrary::SetRoot(dir.path());
    }
    // This body runs before the members are destroyed, so the library has left the temporary
    // folder by the time dir removes it.
    ~ClipLibraryTest() override { ClipLibrary::SetRoot(ClipLibrary::DefaultRoot()); }

    void Write(const std::string& relative, float value) const {
        // 80 frames at 8000 Hz make the 0.01 s checked later. A failed assertion here leaves Write
        // but does not end the calling test.
        ASSERT_EQ(WriteWav(dir.path() / relative, AudioClip("x", 8000, std::vector<float>(80, value))), std::nullopt);
    }

    testing::TempDir dir;
};

TEST_F(ClipLibraryTest, LoadsByResourcePathAndCaches) {
    const auto clip = ClipLibrary::Load("Sounds/Beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Sounds/Beep");
    EXPECT_DOUBLE_EQ(clip->length(), 0.01);
    EXPECT_NEAR(clip->samples()[0], 0.5f, 1e-4f);
    // Compares pointers: the second load must return the same object, not an equal copy.
    EXPECT_EQ(ClipLibrary::Load("Sounds/Beep"), clip);

    Write("Sounds/Beep.wav", -0.5f);
    EXPECT_EQ(ClipLibrary::Load("Sounds/Beep"), clip) << "cached, not re-read";
}

TEST_F(ClipLibraryTest, MissingFileGivesNullAndNamesTheFile) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "Node's stderr cannot be captured in-process";
#endif
    ::testing::internal::CaptureStderr();
    const auto clip = ClipLibrary::Load("Sounds/Missing");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(clip, nullptr);
    EXPECT_NE(err.find((dir.path() / "Sounds/Missing.wav").string()), std::string::npos) << err;

    // The file appears only after the failed load, so a remembered failure would still give null
    // here.
    Write("Sounds/Missing.wav", 0.25f);
    EXPECT_NE(ClipLibrary::Load("Sounds/Missing"), nullptr) << "a failure is not cached";
}

TEST_F(ClipLibraryTest, ChangingTheRootForgetsCachedClips) {
    const auto before = ClipLibrary::Load("Sounds/Beep");
    Write("Sounds/Beep.wav", -0.5f);
    // Setting the same folder again is enough to drop the cache. The test still holds the old
    // clip, so the new one cannot land at the same address and the pointers must differ.
    ClipLibrary::SetRoot(dir.path());
    const auto after = ClipLibrary::Load("Sounds/Beep");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_NEAR(after->samples()[0], -0.5f, 1e-4f);
}

}  // namespace
}  // namespace platform
