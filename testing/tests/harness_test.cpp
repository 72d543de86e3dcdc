// The harness itself: private servers, the unit-test GL context, the folders.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <set>

namespace {

// Exercises the harness against real X servers and a live GL context, so faults in the support
// code show up here and not as puzzling failures elsewhere. The server tests connect through Xlib
// by display name and compare what the server reports with what was asked for, while the context
// tests query GL state and read pixels back. Both lean on object lifetime: leaving a scope must
// end a server or a context before the next check or pass begins. The last test covers path
// lookup, colour text and image comparison, using the folder helper below.
bool is_dir(const std::string &path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(XvfbTest, ServersSideBySideHaveTheirOwnDisplaysAndEndWithTheObject) {
    std::set<std::string> names;
    {
        // All three servers stay alive together until this scope closes, so no display name can be
        // freed and handed out again in between.
        std::vector<std::unique_ptr<harness::Xvfb>> servers;
        for (int i = 0; i < 3; ++i)
            servers.push_back(std::make_unique<harness::Xvfb>());
        for (auto &s : servers) {
            ASSERT_EQ(s->display_name()[0], ':');
            names.insert(s->display_name());
            Display *d = XOpenDisplay(s->display_name().c_str());
            ASSERT_NE(d, nullptr) << s->display_name();
            EXPECT_EQ(DisplayWidth(d, 0), 1280);
            EXPECT_EQ(DisplayHeight(d, 0), 1024);
            XCloseDisplay(d);
        }
    }
    // The set drops duplicates, so a size of 3 means three different names.
    EXPECT_EQ(names.size(), 3u);
    // Each server was ended and reaped with its object: no child is left.
    errno = 0;
    // With WNOHANG, 0 would mean a child still runs and a positive result an ended one not yet
    // reaped; only -1 with ECHILD means there are none.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(XvfbTest, ScreenOptionsGiveSizeDepthAndVisualClass) {
    struct Case {
        int depth;
        int visual_class;
    } cases[] = {{24, TrueColor}, {16, TrueColor}, {8, PseudoColor}};
    for (const auto &c : cases) {
        harness::Xvfb server({640, 480, c.depth});
        Display *d = XOpenDisplay(server.display_name().c_str());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(DisplayWidth(d, 0), 640);
        EXPECT_EQ(DisplayHeight(d, 0), 480);
        EXPECT_EQ(DefaultDepth(d, 0), c.depth);
        EXPECT_EQ(DefaultVisual(d, 0)->c_class, c.visual_class) << "depth " << c.depth;
        XCloseDisplay(d);
    }
}

TEST(GlTestContextTest, CurrentContextDrawsIntoDoubleBufferWithDepth) {
    harness::GlTestContext gl(64, 32);
    ASSERT_NE(glGetString(GL_VERSION), nullptr);
    GLboolean doublebuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doublebuffer);
    EXPECT_EQ(doublebuffer, GL_TRUE);
    GLint depth_bits = 0, red_bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
    glGetIntegerv(GL_RED_BITS, &red_bits);
    EXPECT_GE(depth_bits, 24);
    EXPECT_EQ(red_bits, 8);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);

    // A compatibility context: immediate mode works and reads back.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    glFinish();
    // The quad spans x 0 to 1 under identity matrices, which is columns 32 to 63 of 64, so column
    // 10 stays black and column 50 is red. The 9s make a read that stores nothing fail.
    unsigned char left[3] = {9, 9, 9}, right[3] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(10, 16, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, left);
    glReadPixels(50, 16, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(left[0] + left[1] + left[2], 0);
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1] + right[2], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlTestContextTest, ContextsOneAfterAnotherEachStartClean) {
    for (int i = 0; i < 2; ++i) {
        harness::GlTestContext gl;
        // Element 12 is the x translation: if state survived, the second pass would read 5 here.
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[12], 0.0f);
        glTranslatef(5, 0, 0); // must not leak into the next context
    }
}

TEST(HarnessBasicsTest, FoldersAndColours) {
    // Test binaries lie in <build>/tests, the programs in <build>/bin.
    char exe[4096] = {};
    // readlink adds no terminator; the zeroed array and the spare byte supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string build = exe;
    build = build.substr(0, build.rfind('/'));
    build = build.substr(0, build.rfind('/'));
    EXPECT_EQ(harness::program_dir(), build + "/bin");
    EXPECT_TRUE(is_dir(harness::source_dir() + "/testing/harness")) << harness::source_dir();
    EXPECT_EQ(harness::to_string({255, 0, 7}), "(255, 0, 7)");
    harness::Image a{2, 1, {{1, 2, 3}, {4, 5, 6}}};
    harness::Image b = a;
    EXPECT_EQ(a, b);
    b.pixels[1].b = 7;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.at(1, 0), (harness::Rgb{4, 5, 6}));
    // Same pixels but 1 x 2 instead of 2 x 1, so equality has to look at the dimensions too.
    harness::Image c{1, 2, a.pixels};
    EXPECT_NE(a, c);
}

} // namespace
