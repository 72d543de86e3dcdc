// The shipped robot.dat: read by the checking loader, and every part a closed,
// outward-facing winged-edge boundary lying where its joints expect it.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Vec = std::array<double, 3>;

Vec vec(const ModelVertex *v) { return {v->x, v->y, v->z}; }
Vec sub(const Vec &a, const Vec &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec &a, const Vec &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class ShippedRobot : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = harness::source_dir() + "/robot.dat";
        std::FILE *file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr) << path;
        const char *problem = load_robot_model(file);
        std::fclose(file);
        ASSERT_EQ(problem, nullptr) << problem;
    }

    // The faces of part i, from its head along `next`.
    static std::vector<const ModelFace *> faces_of(int i) {
        std::vector<const ModelFace *> faces;
        for (const ModelFace *f = part_faces[i]; f && faces.size() <= 64; f = f->next)
            faces.push_back(f);
        return faces;
    }

    // The edges around a face in walk order, and where each runs from and to.
    struct Step {
        const ModelEdge *edge;
        const ModelVertex *from, *to;
    };
    static std::vector<Step> walk(const ModelFace *f) {
        std::vector<Step> steps;
        const ModelEdge *e = f->first_edge;
        do {
            const bool backwards = e->face_b == f;
            steps.push_back({e, backwards ? e->end : e->start, backwards ? e->start : e->end});
            e = backwards ? e->next_b : e->next_a;
        } while (e != f->first_edge && steps.size() <= 100);
        return steps;
    }
};

TEST_F(ShippedRobot, HasSevenPartsInTheSlotsTheDisplaysDraw) {
    EXPECT_EQ(part_count, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(part_faces[i], nullptr) << "part " << i;
    for (int i = 7; i < part_slots; ++i)
        EXPECT_EQ(part_faces[i], nullptr) << "slot " << i;
    // Within the smallest tables any reader of the format must have: 100
    // edges, 49 faces, 99 vertices.
    size_t faces = 0;
    for (int i = 0; i < 7; ++i)
        faces += faces_of(i).size();
    EXPECT_LE(faces, 49u);
    const ModelFace *last = part_faces[6];
    while (last->next)
        last = last->next;
    EXPECT_LT(last - model_faces, 49);
    EXPECT_EQ(static_cast<size_t>(last - model_faces + 1), faces) << "every face is drawn";
    const ModelEdge *highest_edge = model_edges;
    const ModelVertex *highest_vertex = model_vertices;
    for (const ModelEdge &e : model_edges)
        if (e.start) {
            highest_edge = std::max(highest_edge, &e);
            highest_vertex = std::max<const ModelVertex *>({highest_vertex, e.start, e.end});
        }
    EXPECT_LT(highest_edge - model_edges, 100);
    EXPECT_LT(highest_vertex - model_vertices, 99);
}

// Around every face each edge leads on from where the last one ended, and
// every edge lies on exactly its two faces, once each way.
TEST_F(ShippedRobot, EdgesAndFacesAgreeAndEveryRingCloses) {
    for (int i = 0; i < 7; ++i) {
        std::map<const ModelEdge *, std::array<int, 2>> uses; // forwards, backwards
        for (const ModelFace *f : faces_of(i)) {
            const std::vector<Step> ring = walk(f);
            ASSERT_LE(ring.size(), 100u) << "part " << i << ": a ring does not close";
            EXPECT_GE(ring.size(), 3u);
            for (size_t k = 0; k < ring.size(); ++k) {
                const Step &s = ring[k], &t = ring[(k + 1) % ring.size()];
                EXPECT_EQ(s.to, t.from) << "part " << i << ": the ring is broken";
                const bool backwards = s.edge->face_b == f;
                EXPECT_EQ(backwards ? s.edge->next_b : s.edge->next_a, t.edge);
                if (!backwards) {
                    EXPECT_EQ(s.edge->face_a, f) << "part " << i << ": an edge off its face";
                }
                ++uses[s.edge][backwards];
            }
        }
        for (const auto &[edge, count] : uses) {
            EXPECT_EQ(count[0], 1) << "part " << i << ", edge " << edge - model_edges;
            EXPECT_EQ(count[1], 1) << "part " << i << ", edge " << edge - model_edges;
            EXPECT_NE(edge->face_a, edge->face_b);
        }
    }
}

// Each face is flat, and its normal (from its first three vertices, as the
// drawing takes it) points away from the middle of its part.
TEST_F(ShippedRobot, FacesAreFlatAndFaceOutwards) {
    for (int i = 0; i < 7; ++i) {
        Vec middle{0, 0, 0};
        int corners = 0;
        for (const ModelFace *f : faces_of(i))
            for (const Step &s : walk(f)) {
                for (int c = 0; c < 3; ++c)
                    middle[c] += vec(s.from)[c];
                ++corners;
            }
        for (double &c : middle)
            c /= corners;
        for (const ModelFace *f : faces_of(i)) {
            const std::vector<Step> ring = walk(f);
            const Vec p0 = vec(ring[0].from), p1 = vec(ring[1].from), p2 = vec(ring[2].from);
            const Vec n = cross(sub(p2, p1), sub(p0, p1));
            Vec centre{0, 0, 0};
            for (const Step &s : ring)
                for (int c = 0; c < 3; ++c)
                    centre[c] += vec(s.from)[c] / ring.size();
            EXPECT_GT(dot(n, sub(centre, middle)), 0) << "part " << i << ": a face looks inwards";
            for (const Step &s : ring)
                EXPECT_NEAR(dot(n, sub(vec(s.from), p0)), 0, 1e-3) << "part " << i;
        }
    }
}

// The parts lie where the joints turn them: the base below the origin around
// the z axis, the upper arm along +x from the origin to about 40, the forearm
// from about 40 on, the hand at its end, all within about 70 of the origin.
TEST_F(ShippedRobot, PartsLieWhereTheirJointsExpectThem) {
    struct Box {
        Vec low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    };
    std::array<Box, 7> boxes;
    for (int i = 0; i < 7; ++i)
        for (const ModelFace *f : faces_of(i))
            for (const Step &s : walk(f)) {
                const Vec v = vec(s.from);
                EXPECT_LE(std::sqrt(dot(v, v)), 72.0) << "part " << i;
                for (int c = 0; c < 3; ++c) {
                    boxes[i].low[c] = std::min(boxes[i].low[c], v[c]);
                    boxes[i].high[c] = std::max(boxes[i].high[c], v[c]);
                }
            }
    const Box &base = boxes[0], &upper = boxes[1], &fore = boxes[2];
    EXPECT_LT(base.high[2], 0);
    for (int c = 0; c < 2; ++c) {
        EXPECT_LT(base.low[c], -10);
        EXPECT_GT(base.high[c], 10);
    }
    EXPECT_LE(upper.low[0], 0);
    EXPECT_NEAR(upper.high[0], 40, 4);
    EXPECT_LT(upper.low[2], 0);
    EXPECT_GT(upper.high[2], 0);
    EXPECT_NEAR(fore.low[0], 40, 5);
    EXPECT_GT(fore.high[0], 55);
    for (int i = 3; i < 7; ++i)
        EXPECT_GE(boxes[i].low[0], fore.high[0] - 3) << "part " << i << " at the forearm's end";
}

} // namespace
