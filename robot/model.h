// The robot model: winged-edge parts read from "robot.dat" into fixed tables,
// and the drawing of a part's faces as lit polygons with one normal per face.
#ifndef ROBOT_MODEL_H
#define ROBOT_MODEL_H

#include <cstdio>

struct ModelFace;

struct ModelVertex {
    float x, y, z;
};

struct ModelEdge {
    ModelVertex *start;  // where the edge starts
    ModelVertex *end;    // where it ends
    ModelEdge *next_a;   // the next edge around face_a
    ModelEdge *next_b;   // the next edge around face_b
    ModelFace *face_a;   // the face on which the edge runs from start to end
    ModelFace *face_b;   // the face on which it runs from end to start
};

struct ModelFace {
    ModelEdge *first_edge; // the walk around the face starts and ends here
    ModelFace *next;       // the next face of the same part; null ends the list
};

// Room in the tables.
constexpr int part_slots = 16;
constexpr int model_edge_capacity = 100;
constexpr int model_face_capacity = 64;
constexpr int model_vertex_capacity = 128;
// The most vertices one face may have: the room of the drawing buffer.
constexpr int face_vertex_capacity = 100;

extern int part_count;
extern ModelFace *part_faces[part_slots];
extern ModelEdge model_edges[model_edge_capacity];
extern ModelFace model_faces[model_face_capacity];
extern ModelVertex model_vertices[model_vertex_capacity];

// Reads the model from an open stream into the tables, checking every count,
// index and face ring as it goes. Returns null when the model is well formed;
// otherwise a short text saying what is wrong (valid until the next call),
// and the tables are left empty again: part_count 0, every slot null.
// Does not close the stream.
const char *load_robot_model(std::FILE *file);

// Opens the named model file and loads it. A file that cannot be opened or
// that is not a well-formed model is reported in one line on standard output
// naming the file, and the program ends with exit status 1. The stream is
// left open.
void read_robot_model(const char *file_name);

// Lists the vertices around a face in walk order: sets *count and writes the
// coordinates to the start of the buffer.
void collect_face_vertices(const ModelFace *face, int *count,
                           float buffer[face_vertex_capacity][3]);

// Draws the face and every face reached from it through `next` as polygons,
// each with the normal of its first three vertices. A null face draws nothing.
void draw_face_list(const ModelFace *face);

#endif
