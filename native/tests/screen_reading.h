// What the end-to-end tests read from a server beyond the harness: the order
// in which top-level windows are created and mapped, the pixels of a whole
// window (menu bar included), and whether a text stands somewhere in a
// picture, drawn glyph for glyph in a given font.
#ifndef NATIVE_TESTS_SCREEN_READING_H
#define NATIVE_TESTS_SCREEN_READING_H

#include <string>
#include <vector>

#include "harness/harness.h"

namespace screen {

// A connection of its own that sees every top-level window created and
// mapped on the server from the moment it exists.
class MapWatcher {
public:
    explicit MapWatcher(const harness::Xvfb &server);
    ~MapWatcher();
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    // Takes in what the server has reported so far.
    void update();
    const std::vector<unsigned long> &created() const { return created_; }
    const std::vector<unsigned long> &mapped() const { return mapped_; }
    // Position of the window among the mapped ones, -1 when never mapped.
    int map_order(unsigned long window) const;

private:
    void *display_ = nullptr;
    std::vector<unsigned long> created_, mapped_;
};

// The pixels of a window's whole rectangle (children included, as the screen
// shows them), whatever the screen's visual.
harness::Image capture_whole(const harness::Xvfb &server, unsigned long window);

// Where `text` stands in the picture, drawn in black on a lighter ground with
// the font of the fontconfig pattern (without anti-aliasing): every pixel of
// the text's ink box must be dark exactly where the glyphs are. False when no
// such place exists.
bool contains_text(const harness::Xvfb &server, const harness::Image &picture,
                   const std::string &utf8_text, const std::string &font_pattern,
                   int *found_x = nullptr, int *found_y = nullptr);

} // namespace screen

#endif
