// Fuzzes the checking loader and the face walk with arbitrary model files.
// Whatever the bytes, loading must either accept a model whose every
// reference lies inside the tables and whose every face list and ring ends,
// or refuse it with a one-line reason and leave the tables empty.
#include "model.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <typename T, size_t N>
bool inside(const T *p, const T (&table)[N]) {
    return p >= table && p < table + N;
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

void check_accepted_model() {
    const int parts = part_count < 0 ? 0 : part_count;
    check(parts <= part_slots);
    for (int i = 0; i < part_slots; ++i) {
        const ModelFace *face = part_faces[i];
        check((i < parts) == (face != nullptr));
        int listed = 0;
        for (; face; face = face->next) {
            check(inside(face, model_faces));
            check(++listed <= model_face_capacity);
            const ModelEdge *edge = face->first_edge;
            int steps = 0;
            do {
                check(inside(edge, model_edges));
                check(inside(edge->start, model_vertices) && inside(edge->end, model_vertices));
                check(inside(edge->face_a, model_faces) && inside(edge->face_b, model_faces));
                edge = edge->face_b == face ? edge->next_b : edge->next_a;
                check(++steps <= face_vertex_capacity);
            } while (edge != face->first_edge);
            float buffer[face_vertex_capacity][3];
            int count = 0;
            collect_face_vertices(face, &count, buffer);
            check(count == steps && count >= 3);
        }
    }
}

void check_refused_model(const char *problem) {
    check(*problem != '\0' && std::strchr(problem, '\n') == nullptr);
    check(part_count == 0);
    for (const ModelFace *slot : part_faces)
        check(slot == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // fmemopen wants a writable buffer and at least one byte; a lone space
    // reads as an empty file.
    std::vector<char> bytes(data, data + size);
    if (bytes.empty())
        bytes.push_back(' ');
    std::FILE *file = fmemopen(bytes.data(), bytes.size(), "r");
    if (!file)
        return 0;
    const char *problem = load_robot_model(file);
    std::fclose(file);
    if (problem)
        check_refused_model(problem);
    else
        check_accepted_model();
    return 0;
}
