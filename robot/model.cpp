// Reading robot.dat into the model tables, the winged-edge face walk and the
// drawing of a part's faces.
//
// The file is a list of whitespace-separated numbers: the part count, then for
// each part its head face, its face records (edge, next face), its edge records
// (start, end, next edge around face A, next edge around face B, face A,
// face B) and its vertex records (x, y, z). Every index counts from the part's
// own first record in each table. The loader checks every count against the
// room left in the tables, every index against its part, and every face ring,
// so that nothing it stores can point outside the tables or send the face walk
// round for ever.
#include "model.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int part_count;
ModelFace *part_faces[part_slots];
ModelEdge model_edges[model_edge_capacity];
ModelFace model_faces[model_face_capacity];
ModelVertex model_vertices[model_vertex_capacity];

namespace {

char problem_text[256];

// Fills problem_text with "where: what is wrong" (just the second when there
// is no place to name) and returns false, so that checks read `return fail(...)`.
bool fail(const char *where, const char *format, ...) __attribute__((format(printf, 2, 3)));
bool fail(const char *where, const char *format, ...) {
    int used = 0;
    if (*where)
        used = std::snprintf(problem_text, sizeof problem_text, "%s: ", where);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(problem_text + used, sizeof problem_text - used, format, arguments);
    va_end(arguments);
    return false;
}

void clear_model() {
    part_count = 0;
    std::memset(part_faces, 0, sizeof part_faces);
    std::memset(model_edges, 0, sizeof model_edges);
    std::memset(model_faces, 0, sizeof model_faces);
    std::memset(model_vertices, 0, sizeof model_vertices);
}

// A longer word is refused: no model needs numbers written with so many
// characters.
constexpr int word_room = 128;

class Reader {
public:
    explicit Reader(std::FILE *file) : file_(file) {}

    // Where the next numbers belong, for the messages: "part 1, edge 4".
    void at(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(where_, sizeof where_, format, arguments);
        va_end(arguments);
    }
    const char *where() const { return where_; }

    // A decimal integer with an optional sign that fits in 32 bits.
    bool integer(const char *what, long long *value) {
        if (!word(what))
            return false;
        const char *p = word_;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (*p == '\0')
            return not_a_number(what, "whole number");
        long long v = 0;
        for (; *p; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(*p)))
                return not_a_number(what, "whole number");
            if (v <= INT32_MAX)
                v = v * 10 + (*p - '0');
        }
        v = negative ? -v : v;
        if (v < INT32_MIN || v > INT32_MAX)
            return fail(where_, "%s is out of range (%s)", shown_word(), what);
        *value = v;
        return true;
    }

    // A decimal number with an optional sign, fraction and exponent, stored
    // as the nearest float; one that no float can hold is refused.
    bool coordinate(const char *what, float *value) {
        if (!word(what))
            return false;
        if (!is_decimal(word_))
            return not_a_number(what, "number");
        char *end = nullptr;
        const float v = std::strtof(word_, &end);
        if (*end != '\0')
            return not_a_number(what, "number");
        if (!std::isfinite(v))
            return fail(where_, "%s is too large for a coordinate (%s)", shown_word(), what);
        *value = v;
        return true;
    }

private:
    // Reads the next whitespace-separated word into word_.
    bool word(const char *what) {
        int c;
        do
            c = std::getc(file_);
        while (c != EOF && std::isspace(c));
        if (c == EOF) {
            if (std::ferror(file_))
                return fail("", "the file cannot be read");
            return fail(where_, "the file ends where %s should be", what);
        }
        // Reading stops at the first character past the room, so that an
        // endless word (a model file that is /dev/zero, say) is refused at
        // once instead of being read for ever.
        int length = 0;
        bool too_long = false;
        for (; c != EOF && !std::isspace(c); c = std::getc(file_)) {
            if (length == word_room - 1) {
                too_long = true;
                break;
            }
            word_[length++] = static_cast<char>(c);
        }
        word_[length] = '\0';
        if (std::strlen(word_) != static_cast<size_t>(length))
            return fail(where_, "a word holding a NUL byte stands where %s should be", what);
        if (too_long)
            return fail(where_, "a word of more than %d characters stands where %s should be",
                        word_room - 1, what);
        return true;
    }

    static bool is_decimal(const char *p) {
        if (*p == '+' || *p == '-')
            ++p;
        int digits = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            ++digits;
        if (*p == '.')
            for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p)
                ++digits;
        if (digits == 0)
            return false;
        if (*p == 'e' || *p == 'E') {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (!std::isdigit(static_cast<unsigned char>(*p)))
                return false;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        return *p == '\0';
    }

    bool not_a_number(const char *what, const char *kind) {
        return fail(where_, "%s is not a %s (%s)", shown_word(), kind, what);
    }

    // The word as it may stand in a one-line message: at most 24 characters,
    // anything unprintable shown as '?'.
    const char *shown_word() {
        static char shown[32];
        int n = 0;
        shown[n++] = '"';
        for (const char *p = word_; *p && n < 25; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            shown[n++] = (c > ' ' && c < 127) ? static_cast<char>(c) : '?';
        }
        if (std::strlen(word_) > 24) {
            shown[n - 1] = '.';
            shown[n - 2] = '.';
            shown[n - 3] = '.';
        }
        shown[n++] = '"';
        shown[n] = '\0';
        return shown;
    }

    std::FILE *file_;
    char where_[64] = "";
    char word_[word_room] = "";
};

// A count of records that must fit into the room the earlier parts left.
bool check_count(const Reader &reader, long long count, const char *kind, const char *kinds,
                 int used, int capacity) {
    if (count < 0)
        return fail(reader.where(), "the %s count %lld is negative", kind, count);
    if (count > capacity - used)
        return fail(reader.where(), "%lld %s do not fit: the tables hold %d in all and %d are taken",
                    count, kinds, capacity, used);
    return true;
}

// An index that must name one of the part's `count` records of a kind.
bool check_index(const char *where, const char *what, long long index, long long count,
                 const char *kinds) {
    if (index < 0 || index >= count)
        return fail(where, "%s %lld is outside the part's %lld %s", what, index, count, kinds);
    return true;
}

// Walks around a face of a loaded part as collect_face_vertices does, but
// never more than the drawing buffer's room of steps.
bool check_ring(int part, int face_number, const ModelFace *face) {
    const ModelEdge *edge = face->first_edge;
    int steps = 0;
    do {
        edge = edge->face_b == face ? edge->next_b : edge->next_a;
        ++steps;
    } while (edge != face->first_edge && steps < face_vertex_capacity);
    char where[64];
    std::snprintf(where, sizeof where, "part %d, face %d", part, face_number);
    if (edge != face->first_edge)
        return fail(where, "the ring does not come back to its first edge within %d steps",
                    face_vertex_capacity);
    if (steps < 3)
        return fail(where, "the ring has %d vertices, fewer than three", steps);
    return true;
}

// Reads part i at the given bases, checks it and stores it.
bool load_part(Reader &reader, int i, int face_base, int edge_base, int vertex_base,
               int *faces_read, int *edges_read, int *vertices_read) {
    // Face and edge records name edges and vertices that come later in the
    // file; those indices wait here until the part's count of them is known.
    int face_edge[model_face_capacity];
    int face_next[model_face_capacity];
    int edge_index[model_edge_capacity][6];
    enum { START, END, NEXT_A, NEXT_B, FACE_A, FACE_B };

    long long head, faces, edges, vertices, value;
    reader.at("part %d", i);
    if (!reader.integer("the head face", &head) || !reader.integer("the face count", &faces) ||
        !check_count(reader, faces, "face", "faces", face_base, model_face_capacity) ||
        !check_index(reader.where(), "the head face", head, faces, "faces"))
        return false;

    for (int j = 0; j < faces; ++j) {
        reader.at("part %d, face %d", i, j);
        if (!reader.integer("the face's edge", &value))
            return false;
        face_edge[j] = static_cast<int>(value);
        if (!reader.integer("the next face", &value))
            return false;
        if (value != -1 && !check_index(reader.where(), "the next face", value, faces, "faces"))
            return false;
        face_next[j] = static_cast<int>(value);
    }

    reader.at("part %d", i);
    if (!reader.integer("the edge count", &edges) ||
        !check_count(reader, edges, "edge", "edges", edge_base, model_edge_capacity))
        return false;
    char where[64];
    for (int j = 0; j < faces; ++j) {
        std::snprintf(where, sizeof where, "part %d, face %d", i, j);
        if (!check_index(where, "the face's edge", face_edge[j], edges, "edges"))
            return false;
    }

    static const char *const edge_fields[6] = {
        "the start vertex", "the end vertex", "the next edge around face A",
        "the next edge around face B", "face A", "face B"};
    for (int k = 0; k < edges; ++k) {
        reader.at("part %d, edge %d", i, k);
        for (int field = START; field <= FACE_B; ++field) {
            if (!reader.integer(edge_fields[field], &value))
                return false;
            if ((field == NEXT_A || field == NEXT_B) &&
                !check_index(reader.where(), edge_fields[field], value, edges, "edges"))
                return false;
            if ((field == FACE_A || field == FACE_B) &&
                !check_index(reader.where(), edge_fields[field], value, faces, "faces"))
                return false;
            edge_index[k][field] = static_cast<int>(value);
        }
    }

    reader.at("part %d", i);
    if (!reader.integer("the vertex count", &vertices) ||
        !check_count(reader, vertices, "vertex", "vertices", vertex_base, model_vertex_capacity))
        return false;
    for (int k = 0; k < edges; ++k) {
        std::snprintf(where, sizeof where, "part %d, edge %d", i, k);
        if (!check_index(where, edge_fields[START], edge_index[k][START], vertices, "vertices") ||
            !check_index(where, edge_fields[END], edge_index[k][END], vertices, "vertices"))
            return false;
    }

    for (int k = 0; k < vertices; ++k) {
        reader.at("part %d, vertex %d", i, k);
        ModelVertex &v = model_vertices[vertex_base + k];
        if (!reader.coordinate("x", &v.x) || !reader.coordinate("y", &v.y) ||
            !reader.coordinate("z", &v.z))
            return false;
    }

    // Every index is known to lie inside the part: make the references.
    ModelFace *const face_run = model_faces + face_base;
    ModelEdge *const edge_run = model_edges + edge_base;
    ModelVertex *const vertex_run = model_vertices + vertex_base;
    for (int j = 0; j < faces; ++j) {
        face_run[j].first_edge = edge_run + face_edge[j];
        face_run[j].next = face_next[j] == -1 ? nullptr : face_run + face_next[j];
    }
    for (int k = 0; k < edges; ++k) {
        ModelEdge &e = edge_run[k];
        e.start = vertex_run + edge_index[k][START];
        e.end = vertex_run + edge_index[k][END];
        e.next_a = edge_run + edge_index[k][NEXT_A];
        e.next_b = edge_run + edge_index[k][NEXT_B];
        e.face_a = face_run + edge_index[k][FACE_A];
        e.face_b = face_run + edge_index[k][FACE_B];
    }
    part_faces[i] = face_run + head;

    for (int j = 0; j < faces; ++j)
        if (!check_ring(i, j, face_run + j))
            return false;
    // The list from the head may pass each face once; more steps mean it
    // comes round again and a display would never end.
    reader.at("part %d", i);
    const ModelFace *face = part_faces[i];
    for (int steps = 0; face && steps < faces; ++steps)
        face = face->next;
    if (face)
        return fail(reader.where(), "the face list from the head face comes round again and "
                    "never ends");

    *faces_read = static_cast<int>(faces);
    *edges_read = static_cast<int>(edges);
    *vertices_read = static_cast<int>(vertices);
    return true;
}

bool load(std::FILE *file) {
    Reader reader(file);
    long long parts;
    if (!reader.integer("the part count", &parts))
        return false;
    if (parts < 1) {
        // No parts: the count is kept and nothing more is read.
        part_count = static_cast<int>(parts);
        return true;
    }
    if (parts > part_slots)
        return fail("", "the part count %lld is more than the %d parts the tables hold", parts,
                    part_slots);
    int face_base = 0, edge_base = 0, vertex_base = 0;
    for (int i = 0; i < parts; ++i) {
        int faces = 0, edges = 0, vertices = 0;
        if (!load_part(reader, i, face_base, edge_base, vertex_base, &faces, &edges, &vertices))
            return false;
        face_base += faces;
        edge_base += edges;
        vertex_base += vertices;
    }
    // Anything after the last part is left unread.
    part_count = static_cast<int>(parts);
    return true;
}

} // namespace

const char *load_robot_model(std::FILE *file) {
    clear_model();
    if (load(file))
        return nullptr;
    clear_model();
    return problem_text;
}

void read_robot_model(const char *file_name) {
    std::FILE *file = std::fopen(file_name, "r");
    const char *problem = file ? load_robot_model(file) : nullptr;
    // A file that opens but cannot be read (a folder, say) is one that
    // cannot be opened as far as the user is concerned.
    if (!file || (problem && std::ferror(file))) {
        std::printf("Cannot open the model file %s\n", file_name);
        std::exit(1);
    }
    if (problem) {
        std::printf("Bad model file %s: %s\n", file_name, problem);
        std::exit(1);
    }
    // The stream stays open for the rest of the run.
}

void collect_face_vertices(const ModelFace *face, int *count,
                           float buffer[face_vertex_capacity][3]) {
    *count = 0;
    const ModelEdge *edge = face->first_edge;
    do {
        const ModelVertex *v;
        if (edge->face_b == face) {
            v = edge->end;
            edge = edge->next_b;
        } else {
            v = edge->start;
            edge = edge->next_a;
        }
        buffer[*count][0] = v->x;
        buffer[*count][1] = v->y;
        buffer[*count][2] = v->z;
        ++*count;
        // A loaded model's rings close within the buffer; the bound keeps a
        // hand-made one from writing past it.
    } while (edge != face->first_edge && *count < face_vertex_capacity);
}

void draw_face_list(const ModelFace *face) {
    float buffer[face_vertex_capacity][3] = {};
    int count = 0;
    for (; face; face = face->next) {
        collect_face_vertices(face, &count, buffer);
        const float *p0 = buffer[0], *p1 = buffer[1], *p2 = buffer[2];
        const float ax = p2[0] - p1[0], ay = p2[1] - p1[1], az = p2[2] - p1[2];
        const float bx = p0[0] - p1[0], by = p0[1] - p1[1], bz = p0[2] - p1[2];
        float nx = ay * bz - az * by;
        float ny = az * bx - ax * bz;
        float nz = ax * by - ay * bx;
        const double length = std::sqrt(static_cast<double>(nx * nx + ny * ny + nz * nz));
        nx = static_cast<float>(nx / length);
        ny = static_cast<float>(ny / length);
        nz = static_cast<float>(nz / length);
        glBegin(GL_POLYGON);
        glNormal3f(nx, ny, nz);
        for (int k = 0; k < count; ++k)
            glVertex3f(buffer[k][0], buffer[k][1], buffer[k][2]);
        glEnd();
    }
}
