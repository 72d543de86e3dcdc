// Small model files for the reader and drawing tests, as whitespace-separated
// tokens that a test can change one at a time.
#ifndef ROBOT_TESTS_MODEL_FIXTURES_H
#define ROBOT_TESTS_MODEL_FIXTURES_H

#include "model.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

using Tokens = std::vector<std::string>;

inline Tokens split(const std::string &text) {
    std::istringstream in(text);
    Tokens tokens;
    for (std::string t; in >> t;)
        tokens.push_back(t);
    return tokens;
}

// A tetrahedron over (0,0,0), (1,0,0), (0,1,0), (0,0,1), its four rings
// counter-clockwise from outside: 0-2-1 (z = 0), 0-1-3 (y = 0), 0-3-2
// (x = 0), 1-2-3 (the slanted face).
inline Tokens tetrahedron() {
    return split("0 4   0 1  2 2  4 3  1 -1"
                 "  6   0 2 1 4 0 2   2 1 2 5 0 3   1 0 0 3 0 1"
                 "      1 3 4 1 1 3   3 0 2 5 1 2   3 2 0 3 2 3"
                 "  4   0 0 0  1 0 0  0 1 0  0 0 1");
}

// Where the numbers of a tetrahedron part stand among its tokens.
constexpr int head = 0;
constexpr int face_count = 1;
constexpr int face_edge(int j) { return 2 + 2 * j; }
constexpr int face_next(int j) { return 3 + 2 * j; }
constexpr int edge_count = 10;
enum EdgeField { start, end, next_a, next_b, face_a, face_b };
constexpr int edge_field(int k, EdgeField field) { return 11 + 6 * k + field; }
constexpr int vertex_count = 47;
constexpr int coordinate(int k, int axis) { return 48 + 3 * k + axis; }

// A triangle seen from both sides: face 0 runs (0,0,0), (1,0,0), (1,1,0),
// face 1 the same corners the other way round.
inline Tokens two_sided_triangle() {
    return split("0 2  0 1  2 -1"
                 "  3  0 1 1 2 0 1  1 2 2 0 0 1  2 0 0 1 0 1"
                 "  3  0 0 0  1 0 0  1 1 0");
}

// A quadrilateral seen from both sides whose fourth corner lies off the plane
// of the first three: (0,0,0), (1,0,0), (1,1,0), (0,1,0.5).
inline Tokens two_sided_quad() {
    return split("0 2  0 1  3 -1"
                 "  4  0 1 1 3 0 1  1 2 2 0 0 1  2 3 3 1 0 1  3 0 0 2 0 1"
                 "  4  0 0 0  1 0 0  1 1 0  0 1 0.5");
}

// Where the numbers of a two-sided triangle part stand among its tokens.
constexpr int triangle_edge_field(int k, EdgeField field) { return 7 + 6 * k + field; }
constexpr int triangle_coordinate(int k, int axis) { return 26 + 3 * k + axis; }

inline Tokens first_tokens(const Tokens &tokens, size_t n) {
    return Tokens(tokens.begin(), tokens.begin() + static_cast<long>(n));
}

inline Tokens with(Tokens tokens, int at, const std::string &value) {
    tokens.at(static_cast<size_t>(at)) = value;
    return tokens;
}

// A model file: the part count, then the parts.
inline std::string model(const std::vector<Tokens> &parts, const std::string &count = "") {
    std::string text = count.empty() ? std::to_string(parts.size()) : count;
    for (const auto &part : parts)
        for (const auto &t : part)
            text += " " + t;
    return text + "\n";
}

// Loads model text through the checking loader; null when it is accepted.
inline const char *load_text(const std::string &text) {
    std::FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (!file)
        return "fmemopen failed";
    const char *problem = load_robot_model(file);
    std::fclose(file);
    return problem;
}

} // namespace fixtures

#endif
