// Reading model files into the tables, the rejection of malformed ones and
// the face walk.
#include <gtest/gtest.h>

#include "model.h"
#include "model_fixtures.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace fixtures;

namespace {

// Loads model text into the global tables and checks what they then hold, what a refused text
// leaves in them, and which corners the face walk lists. The parameterised tests load one text per
// case: accepted cases go on to run their own checks, rejected ones compare the exact message. The
// last tests call read_robot_model on paths, in a child process where it is expected to exit. A
// new load replaces the tables' contents, so results must be checked or copied before the next
// one; ring_of makes such a copy of a face's corners.
std::vector<std::array<float, 3>> ring_of(const ModelFace *face) {
    float buffer[face_vertex_capacity][3];
    // -1 is no valid count: a walk that added to it instead of setting it would give a ring one
    // corner short.
    int count = -1;
    collect_face_vertices(face, &count, buffer);
    std::vector<std::array<float, 3>> ring;
    for (int i = 0; i < count; ++i)
        ring.push_back({buffer[i][0], buffer[i][1], buffer[i][2]});
    return ring;
}

// Counts the faces reached along next; a null face gives 0. The bound makes a list that comes
// round again return 1000 and fail its comparison instead of hanging the test.
int list_length(const ModelFace *face) {
    int n = 0;
    for (; face && n < 1000; face = face->next)
        ++n;
    return n;
}

// One text that must load, with the checks to run on the global tables straight afterwards.
struct AcceptCase {
    const char *name;
    std::string text;
    std::function<void()> check;
};

// GoogleTest finds this overload by argument type and prints the name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const AcceptCase &c, std::ostream *out) { *out << c.name; }

class AcceptedRobotModel : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptedRobotModel, IsReadAsWritten) {
    const char *problem = load_text(GetParam().text);
    // ASSERT ends the test on a refusal, so the check never runs on emptied tables. The message is
    // streamed only on failure, when problem is not null.
    ASSERT_EQ(problem, nullptr) << problem;
    GetParam().check();
}

const AcceptCase accept_cases[] = {
    {"OnePartTetrahedron", model({tetrahedron()}),
     [] {
         EXPECT_EQ(part_count, 1);
         EXPECT_EQ(part_faces[0], &model_faces[0]);
         EXPECT_EQ(part_faces[1], nullptr);
         EXPECT_EQ(list_length(part_faces[0]), 4);
         EXPECT_EQ(model_faces[3].next, nullptr);
         // Face 1 names edge 2 (1 -> 0); edge 2 runs on faces 0 and 1.
         EXPECT_EQ(model_faces[1].first_edge, &model_edges[2]);
         // Edge 2 is written 1 0 0 3 0 1: start, end, next around A, next around B, face A, face
         // B. The two numbers of each pair differ, so swapped fields would show.
         const ModelEdge &e = model_edges[2];
         EXPECT_EQ(e.start, &model_vertices[1]);
         EXPECT_EQ(e.end, &model_vertices[0]);
         EXPECT_EQ(e.next_a, &model_edges[0]);
         EXPECT_EQ(e.next_b, &model_edges[3]);
         EXPECT_EQ(e.face_a, &model_faces[0]);
         EXPECT_EQ(e.face_b, &model_faces[1]);
     }},
    {"IndicesOfTheSecondPartCountFromItsOwnRecords",
     model({two_sided_triangle(), tetrahedron()}),
     [] {
         // The triangle takes 2 faces, 3 edges and 3 vertices.
         EXPECT_EQ(part_count, 2);
         EXPECT_EQ(part_faces[1], &model_faces[2]);
         EXPECT_EQ(model_faces[2 + 1].first_edge, &model_edges[3 + 2]);
         EXPECT_EQ(model_faces[2 + 0].next, &model_faces[2 + 1]);
         const ModelEdge &e = model_edges[3 + 2];
         // The tetrahedron's vertex 1 is vertex 4 of the table; without the offset of 3 this would
         // point at a corner of the triangle.
         EXPECT_EQ(e.start, &model_vertices[3 + 1]);
         EXPECT_EQ(e.end, &model_vertices[3 + 0]);
         EXPECT_EQ(e.next_a, &model_edges[3 + 0]);
         EXPECT_EQ(e.next_b, &model_edges[3 + 3]);
         EXPECT_EQ(e.face_a, &model_faces[2 + 0]);
         EXPECT_EQ(e.face_b, &model_faces[2 + 1]);
         EXPECT_EQ(model_vertices[3 + 3].z, 1.0f);
     }},
    {"HeadFaceOtherThanTheFirst", model({with(tetrahedron(), head, "2")}),
     [] {
         // The list runs 2, 3, end. Faces 0 and 1 are no longer on it, hence the length of 2.
         EXPECT_EQ(part_faces[0], &model_faces[2]);
         EXPECT_EQ(list_length(part_faces[0]), 2);
     }},
    {"NextMinusOneEndsTheListAndLeavesLaterFacesUnreached",
     model({with(tetrahedron(), face_next(0), "-1")}),
     [] {
         EXPECT_EQ(model_faces[0].next, nullptr);
         EXPECT_EQ(list_length(part_faces[0]), 1);
         // The unreached faces are stored all the same.
         EXPECT_EQ(model_faces[2].next, &model_faces[3]);
     }},
    {"PartCountZero", "0\n",
     [] {
         EXPECT_EQ(part_count, 0);
         // The whole array is checked, because an earlier load in the same process may have filled
         // any of the slots.
         for (ModelFace *slot : part_faces)
             EXPECT_EQ(slot, nullptr);
     }},
    {"NegativePartCountIsKeptAndNothingMoreIsRead", "-3 this is never read",
     [] {
         // The words after -3 are not numbers, so a loader that read on would refuse the text.
         EXPECT_EQ(part_count, -3);
         for (ModelFace *slot : part_faces)
             EXPECT_EQ(slot, nullptr);
     }},
    {"EightPartsFillEightSlots",
     model(std::vector<Tokens>(8, two_sided_triangle())),
     [] {
         EXPECT_EQ(part_count, 8);
         // Each of these parts has 2 faces, so part 7 starts at face 14.
         for (int i = 0; i < 8; ++i)
             EXPECT_EQ(part_faces[i], &model_faces[2 * i]) << "slot " << i;
         EXPECT_EQ(part_faces[8], nullptr);
     }},
    {"CoordinatesAreTheNearestFloats",
     model({with(with(with(two_sided_triangle(), triangle_coordinate(0, 0), "0.1"),
                       triangle_coordinate(0, 1), "-2.5E+1"),
                  triangle_coordinate(0, 2), "1e-1")}),
     [] {
         EXPECT_EQ(model_vertices[0].x, 0.1f);
         EXPECT_EQ(model_vertices[0].y, -25.0f);
         EXPECT_EQ(model_vertices[0].z, 0.1f);
         // Widened to double, the stored value is about 0.1000000015, which shows that it was
         // rounded to float.
         EXPECT_NE(static_cast<double>(model_vertices[0].x), 0.1);
     }},
    {"AnythingAfterTheLastPartIsNotRead", model({tetrahedron()}) + "garbage 1 2 3 \x01",
     [] { EXPECT_EQ(part_count, 1); }},
    {"FaceAValuesAreKeptButNotRead",
     model({with(with(tetrahedron(), edge_field(0, face_a), "3"), edge_field(5, face_a), "1")}),
     [] {
         // Edge 0 now names face 3 as its face A, yet face 0 still walks its three corners through
         // that edge.
         EXPECT_EQ(model_edges[0].face_a, &model_faces[3]);
         EXPECT_EQ(ring_of(&model_faces[0]).size(), 3u);
     }},
    {"SixteenPartsFillTheFaceTable", model(std::vector<Tokens>(16, tetrahedron())),
     [] {
         EXPECT_EQ(part_count, 16);
         // A tetrahedron takes 4 faces and 6 edges, so part 15 starts at face 15 * 4 = 60 and edge
         // 15 * 6 = 90. Its last face, 63, names the part's edge 1, which is edge 91 of the table.
         EXPECT_EQ(part_faces[15], &model_faces[60]);
         EXPECT_EQ(model_faces[63].first_edge, &model_edges[90 + 1]);
     }},
    {"PlusSignsAndCarriageReturns",
     "+1\r\n" + model({with(tetrahedron(), head, "+0")}).substr(1),
     [] { EXPECT_EQ(part_count, 1); }},
};

// The case name becomes the end of the test's name, so names must be unique within the table and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(RobotReader, AcceptedRobotModel, ::testing::ValuesIn(accept_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The same numbers laid out one per line, or every record of a part on one
// line, fill the tables byte for byte the same.
TEST(RobotReader, LineStructureCarriesNoMeaning) {
    // Copies the tables out as raw bytes. Pointers can be compared this way because they point
    // into global arrays, whose addresses stay the same for the whole process.
    const auto tables = [] {
        std::string bytes;
        bytes.append(reinterpret_cast<const char *>(&part_count), sizeof part_count);
        bytes.append(reinterpret_cast<const char *>(part_faces), sizeof part_faces);
        bytes.append(reinterpret_cast<const char *>(model_edges), sizeof model_edges);
        bytes.append(reinterpret_cast<const char *>(model_faces), sizeof model_faces);
        bytes.append(reinterpret_cast<const char *>(model_vertices), sizeof model_vertices);
        return bytes;
    };
    // The fixture joins its tokens with single spaces, so swapping the spaces below changes the
    // layout and none of the numbers.
    const std::string one_line = model({two_sided_triangle(), tetrahedron()});
    std::string one_per_line = one_line, tabs = one_line;
    for (char &c : one_per_line)
        if (c == ' ')
            c = '\n';
    for (char &c : tabs)
        if (c == ' ')
            c = '\t';
    ASSERT_EQ(load_text(one_line), nullptr);
    // Taken before the loop, since the next load overwrites the tables.
    const std::string expected = tables();
    // The second text also has blank lines in front and white space behind, which must not count
    // as words.
    for (const std::string &text : {one_per_line, "\n\n  " + tabs + "  \n"}) {
        ASSERT_EQ(load_text(text), nullptr);
        EXPECT_EQ(tables(), expected);
    }
}

// One text that must be refused, with the complete message: a change of wording in the loader has
// to be made here as well.
struct RejectCase {
    const char *name;
    std::string text;
    const char *message;
};

void PrintTo(const RejectCase &c, std::ostream *out) { *out << c.name; }

class RejectedRobotModel : public ::testing::TestWithParam<RejectCase> {};

// A rejection also takes back whatever earlier parts had stored.
TEST_P(RejectedRobotModel, IsRefusedWithItsReasonAndLeavesTheTablesEmpty) {
    const char *problem = load_text(GetParam().text);
    ASSERT_NE(problem, nullptr);
    EXPECT_STREQ(problem, GetParam().message);
    EXPECT_EQ(part_count, 0);
    for (ModelFace *slot : part_faces)
        EXPECT_EQ(slot, nullptr);
    // This is where the first face of part 0 is stored. A null edge shows that the records are
    // cleared too, not just the count and the slots.
    EXPECT_EQ(model_faces[0].first_edge, nullptr);
}

// An n-gon seen from both sides: face 0 runs the corners forwards, face 1
// backwards; edge k runs from corner k to corner k + 1.
Tokens polygon_ring(int n) {
    // Head face 0 and two faces that both start at edge 0, the second ending the list.
    Tokens t = split("0 2 0 1 0 -1");
    t.push_back(std::to_string(n));
    for (int k = 0; k < n; ++k) {
        // Adding n before subtracting keeps the left side from going negative: for n = 4 and k =
        // 0, next is 1 and previous is 3.
        const int next = (k + 1) % n, previous = (k + n - 1) % n;
        // The six edge fields in file order. Face A goes on to the next edge and face B to the
        // previous one; for n = 4, edge 0 becomes 0 1 1 3 0 1.
        for (int v : {k, next, next, previous, 0, 1})
            t.push_back(std::to_string(v));
    }
    t.push_back(std::to_string(n));
    for (int k = 0; k < n; ++k) {
        // Spreads the corners evenly over the unit circle at z = 0, so that no two coincide.
        const double a = 2 * M_PI * k / n;
        std::ostringstream c;
        c << std::cos(a) << " " << std::sin(a) << " 0";
        // Split again so that each coordinate is a token of its own, as in the other fixtures.
        for (const auto &word : split(c.str()))
            t.push_back(word);
    }
    return t;
}

// One face more than the table's 64. The part stops after its faces, which is enough because the
// count is refused before an edge count is looked for.
Tokens too_many_faces() {
    Tokens part = split("0 65");
    for (int j = 0; j < 65; ++j)
        part.insert(part.end(), {"0", "-1"});
    return part;
}

// Most cases spoil one token of a good part, and the message names its place. Cutting before
// edge_field(2, next_b) keeps 11 + 12 + 3 = 26 tokens, so that field is the first one missing.
// 4294967302 is 2^32 + 6 and would pass as the correct 6 if it were cut to 32 bits. 1e39 lies
// above the largest float, about 3.4e38. Polygons of 60 and 41 edges each fit alone but make 101
// together. The NUL case gives its length, 6, because the string would otherwise end at the NUL.
const RejectCase reject_cases[] = {
    // Numbers that are missing or not numbers.
    {"EmptyFile", "", "the file ends where the part count should be"},
    {"EndsInsideAnEdge", model({first_tokens(tetrahedron(), edge_field(2, next_b))}),
     "part 0, edge 2: the file ends where the next edge around face B should be"},
    {"EndsBeforeTheLastCoordinate", model({first_tokens(tetrahedron(), coordinate(3, 2))}),
     "part 0, vertex 3: the file ends where z should be"},
    {"WordForTheCount", "two", "\"two\" is not a whole number (the part count)"},
    {"FractionForAnIndex", model({with(tetrahedron(), face_edge(1), "2.0")}),
     "part 0, face 1: \"2.0\" is not a whole number (the face's edge)"},
    {"NumberRunningIntoAWord", model({with(tetrahedron(), coordinate(1, 0), "1.0x")}),
     "part 0, vertex 1: \"1.0x\" is not a number (x)"},
    {"NanCoordinate", model({with(tetrahedron(), coordinate(2, 1), "nan")}),
     "part 0, vertex 2: \"nan\" is not a number (y)"},
    {"HexCoordinate", model({with(tetrahedron(), coordinate(2, 1), "0x1p3")}),
     "part 0, vertex 2: \"0x1p3\" is not a number (y)"},
    {"CoordinateBeyondEveryFloat", model({with(tetrahedron(), coordinate(0, 2), "1e39")}),
     "part 0, vertex 0: \"1e39\" is too large for a coordinate (z)"},
    {"IntegerBeyond32Bits", model({with(tetrahedron(), edge_count, "4294967302")}),
     "part 0: \"4294967302\" is out of range (the edge count)"},
    {"NulByteInAWord", std::string("1 0\0 4", 6),
     "part 0: a word holding a NUL byte stands where the head face should be"},
    {"LongWordShownShortened",
     "1 " + std::string(30, '7') + "x",
     "part 0: \"777777777777777777777...\" is not a whole number (the head face)"},
    // Counts over the tables' room or negative.
    {"MorePartsThanSlots", "17", "the part count 17 is more than the 16 parts the tables hold"},
    {"NegativeFaceCount", model({with(tetrahedron(), face_count, "-1")}),
     "part 0: the face count -1 is negative"},
    {"NegativeEdgeCount", model({with(tetrahedron(), edge_count, "-6")}),
     "part 0: the edge count -6 is negative"},
    {"NegativeVertexCount", model({with(tetrahedron(), vertex_count, "-4")}),
     "part 0: the vertex count -4 is negative"},
    {"FacesOverTheTable", model({too_many_faces()}),
     "part 0: 65 faces do not fit: the tables hold 64 in all and 0 are taken"},
    {"EdgesOverTheTableInAll", model({polygon_ring(60), polygon_ring(41)}),
     "part 1: 41 edges do not fit: the tables hold 100 in all and 60 are taken"},
    {"VerticesOverTheTable", model({with(tetrahedron(), vertex_count, "129")}),
     "part 0: 129 vertices do not fit: the tables hold 128 in all and 0 are taken"},
    // Indices outside their part.
    {"HeadFacePastTheLast", model({with(tetrahedron(), head, "4")}),
     "part 0: the head face 4 is outside the part's 4 faces"},
    {"HeadFaceMinusOne", model({with(tetrahedron(), head, "-1")}),
     "part 0: the head face -1 is outside the part's 4 faces"},
    {"NextFacePastTheLast", model({with(tetrahedron(), face_next(2), "4")}),
     "part 0, face 2: the next face 4 is outside the part's 4 faces"},
    {"NextFaceMinusTwo", model({with(tetrahedron(), face_next(0), "-2")}),
     "part 0, face 0: the next face -2 is outside the part's 4 faces"},
    {"FaceEdgePastTheLast", model({with(tetrahedron(), face_edge(2), "6")}),
     "part 0, face 2: the face's edge 6 is outside the part's 6 edges"},
    {"FaceEdgeMinusOne", model({with(tetrahedron(), face_edge(0), "-1")}),
     "part 0, face 0: the face's edge -1 is outside the part's 6 edges"},
    {"StartVertexPastTheLast", model({with(tetrahedron(), edge_field(4, start), "4")}),
     "part 0, edge 4: the start vertex 4 is outside the part's 4 vertices"},
    {"EndVertexMinusOne", model({with(tetrahedron(), edge_field(1, end), "-1")}),
     "part 0, edge 1: the end vertex -1 is outside the part's 4 vertices"},
    {"NextEdgeAPastTheLast", model({with(tetrahedron(), edge_field(3, next_a), "6")}),
     "part 0, edge 3: the next edge around face A 6 is outside the part's 6 edges"},
    {"NextEdgeBMinusOne", model({with(tetrahedron(), edge_field(0, next_b), "-1")}),
     "part 0, edge 0: the next edge around face B -1 is outside the part's 6 edges"},
    {"FaceAPastTheLast", model({with(tetrahedron(), edge_field(2, face_a), "4")}),
     "part 0, edge 2: face A 4 is outside the part's 4 faces"},
    {"FaceBMinusOne", model({with(tetrahedron(), edge_field(5, face_b), "-1")}),
     "part 0, edge 5: face B -1 is outside the part's 4 faces"},
    // In the second part, index 3 of the triangle's edges would be a record
    // of the table that lies outside the part.
    {"IndexIntoTheNextPartsRecords",
     model({with(two_sided_triangle(), face_edge(1), "3"), tetrahedron()}),
     "part 0, face 1: the face's edge 3 is outside the part's 3 edges"},
    {"IndexIntoTheEarlierPartsRecords",
     model({tetrahedron(), with(two_sided_triangle(), triangle_edge_field(2, start), "-2")}),
     "part 1, edge 2: the start vertex -2 is outside the part's 3 vertices"},
    // Rings that do not close or are too short, and face lists without end.
    // Face 0 runs from edge 0 to 1 to 2, and edge 2 leads back to 1, not 0.
    {"RingThatNeverComesBack", model({with(tetrahedron(), edge_field(2, next_a), "1")}),
     "part 0, face 0: the ring does not come back to its first edge within 100 steps"},
    {"RingOfOneEdge", model({with(tetrahedron(), edge_field(0, next_a), "0")}),
     "part 0, face 0: the ring has 1 vertices, fewer than three"},
    {"RingOfTwoEdges", model({with(tetrahedron(), edge_field(1, next_a), "0")}),
     "part 0, face 0: the ring has 2 vertices, fewer than three"},
    {"FaceListComingRoundAgain", model({with(tetrahedron(), face_next(3), "1")}),
     "part 0: the face list from the head face comes round again and never ends"},
    {"ProblemInALaterPartAfterAGoodOne",
     model({tetrahedron(), with(tetrahedron(), head, "9")}),
     "part 1: the head face 9 is outside the part's 4 faces"},
};

// Shares its prefix with the accepted cases; the fixture's name keeps the two apart, as in
// RobotReader/RejectedRobotModel.
INSTANTIATE_TEST_SUITE_P(RobotReader, RejectedRobotModel, ::testing::ValuesIn(reject_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A ring of exactly 100 vertices is the longest that fits the drawing buffer.
TEST(RobotReader, RingLengthLimit) {
    // This one part also takes all 100 edges of the table. Both faces are walked, one forwards and
    // one backwards, so the limit is tried in each direction.
    ASSERT_EQ(load_text(model({polygon_ring(100)})), nullptr);
    EXPECT_EQ(ring_of(&model_faces[0]).size(), 100u);
    EXPECT_EQ(ring_of(&model_faces[1]).size(), 100u);
}

// A word with no end in sight is refused after its first characters: the
// reader never goes on to the end of it.
TEST(RobotReader, EndlessWordIsRefusedWithoutReadingItAll) {
    struct Case {
        char fill;
        const char *message;
    };
    const Case cases[] = {
        {'7', "part 0: a word of more than 127 characters stands where the head face should be"},
        {'\0', "part 0: a word holding a NUL byte stands where the head face should be"},
    };
    for (const Case &c : cases) {
        // About a million fill characters, far more than the loader may consume before it gives
        // up.
        std::string text = "1 " + std::string(1 << 20, c.fill);
        // The file is opened here and not through load_text, which closes it before its position
        // could be asked for.
        std::FILE *file = fmemopen(&text[0], text.size(), "r");
        ASSERT_NE(file, nullptr);
        const char *problem = load_robot_model(file);
        // Must come before fclose. ftell gives the position the reader has reached, not how far
        // the stream has buffered ahead.
        const long read = std::ftell(file);
        std::fclose(file);
        ASSERT_NE(problem, nullptr);
        EXPECT_STREQ(problem, c.message);
        // A loose bound: the part count, a space and somewhat over 127 characters stay far below
        // 1000.
        EXPECT_LT(read, 1000) << "fill " << static_cast<int>(c.fill);
    }
}

// The ring walk, as the drawing uses it.
TEST(RobotFaceWalk, ListsEachRingCounterClockwiseFromItsFirstEdge) {
    ASSERT_EQ(load_text(model({two_sided_triangle()})), nullptr);
    using Ring = std::vector<std::array<float, 3>>;
    EXPECT_EQ(ring_of(&model_faces[0]), (Ring{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // Face 1 starts at edge 2, which runs from corner 2 to 0, and takes the end of each edge
    // because it runs them backwards. Following next_b through edges 2, 1, 0 gives corners 0, 2,
    // 1.
    EXPECT_EQ(ring_of(&model_faces[1]), (Ring{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}));

    ASSERT_EQ(load_text(model({tetrahedron()})), nullptr);
    // Edge 2 (from corner 1 to corner 0) gives corner 1 to face 0, on which
    // it runs forwards, and corner 0 to face 1, on which it runs backwards.
    EXPECT_EQ(ring_of(&model_faces[0]), (Ring{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    // A ring that mixes directions: edge 2 backwards gives corner 0, then edges 3 and 4 forwards
    // give corners 1 and 3.
    EXPECT_EQ(ring_of(&model_faces[1]), (Ring{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(ring_of(&model_faces[2]), (Ring{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}));
    // Face 3 is face B of all its edges, so edges 1, 5 and 3 give their end corners 1, 2 and 3.
    EXPECT_EQ(ring_of(&model_faces[3]), (Ring{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));

    ASSERT_EQ(load_text(model({two_sided_quad()})), nullptr);
    // The raised fourth corner comes through with its 0.5 unchanged: neither the loader nor the
    // walk asks for a flat face.
    EXPECT_EQ(ring_of(&model_faces[1]),
              (Ring{{0, 0, 0}, {0, 1, 0.5f}, {1, 1, 0}, {1, 0, 0}}));
}

// A hand-made face whose ring never closes fills the buffer and stops.
TEST(RobotFaceWalk, StopsAtTheBufferOnAnOpenRing) {
    ModelVertex v{1, 2, 3};
    // Declared empty first because it has to hold its own address and the first edge needs it too;
    // it is filled in below.
    ModelEdge loop{};
    // The walk leaves this edge for the loop edge, which leads only to itself, so it never meets
    // its starting edge again. Both directions hold the same pointers, so it does not matter which
    // side the walk takes.
    ModelEdge first{&v, &v, &loop, &loop, nullptr, nullptr};
    loop = ModelEdge{&v, &v, &loop, &loop, nullptr, nullptr};
    ModelFace face{&first, nullptr};
    // One row more than the walk may fill. The extra row holds -7, which differs from the vertex's
    // x of 1, so a write past the limit would be seen.
    float buffer[face_vertex_capacity + 1][3];
    buffer[face_vertex_capacity][0] = -7;
    int count = 0;
    collect_face_vertices(&face, &count, buffer);
    EXPECT_EQ(count, face_vertex_capacity);
    EXPECT_EQ(buffer[face_vertex_capacity][0], -7);
}

// The wrapper that the programs call: one line on standard output naming the
// file, and exit status 1.
std::string stdout_of_exiting_read(const std::string &file_name) {
    // A writable array, because mkstemp replaces the X characters in place with the name it has
    // chosen.
    char capture[] = "/tmp/robot-model-test-XXXXXX";
    const int fd = mkstemp(capture);
    EXPECT_GE(fd, 0);
    // Only the unique name is needed from here on; the child process opens the file again by that
    // name.
    close(fd);
    // Runs the block in a child process, so the exit does not end the tests. The last argument is
    // matched against standard error only, which is why standard output goes to a file. If that
    // redirection fails, abort ends the child by a signal and the check for exit status 1 fails.
    EXPECT_EXIT(
        {
            if (!std::freopen(capture, "w", stdout))
                std::abort();
            read_robot_model(file_name.c_str());
        },
        ::testing::ExitedWithCode(1), "");
    // The child has ended by now, so the file holds all that it wrote.
    std::ifstream in(capture);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(capture);
    return text.str();
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix matters.
TEST(ReadRobotModelDeathTest, MissingFileIsNamedAndEndsWithStatusOne) {
    EXPECT_EQ(stdout_of_exiting_read("/nonexistent/robot.dat"),
              "Cannot open the model file /nonexistent/robot.dat\n");
}

// On Linux, fopen can open a folder for reading and the error comes only with the first read. The
// message for a missing file is expected all the same, not one about bad contents.
TEST(ReadRobotModelDeathTest, FolderInPlaceOfTheFileCannotBeOpened) {
    char path[] = "/tmp/robot-model-folder-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    EXPECT_EQ(stdout_of_exiting_read(path),
              std::string("Cannot open the model file ") + path + "\n");
    // rmdir removes only empty folders, which this one still is.
    rmdir(path);
}

TEST(ReadRobotModelDeathTest, MalformedFileIsNamedWithItsProblemAndEndsWithStatusOne) {
    char path[] = "/tmp/robot-model-bad-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Head face 7 in a part of 4 faces: the text is well formed up to that number, so the refusal
    // is about the index.
    const std::string text = model({with(tetrahedron(), head, "7")});
    // The file must be complete before it is read: a short write would lead to another message.
    // The cast matches the signed result of write.
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // The line is made of the path and the loader's own message, so both must come through
    // unchanged.
    EXPECT_EQ(stdout_of_exiting_read(path),
              std::string("Bad model file ") + path +
                  ": part 0: the head face 7 is outside the part's 4 faces\n");
    std::remove(path);
}

TEST(ReadRobotModel, WellFormedFileIsLoaded) {
    char path[] = "/tmp/robot-model-good-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = model({tetrahedron()});
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // Called in the test process itself, unlike above: a refusal here would end the whole test
    // program.
    read_robot_model(path);
    // Removed before the checks, which look only at the tables and need the file no more.
    std::remove(path);
    EXPECT_EQ(part_count, 1);
    EXPECT_EQ(list_length(part_faces[0]), 4);
}

} // namespace
