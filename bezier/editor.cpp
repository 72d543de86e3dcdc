/*
 * Holds a writable patch and one selected point, and turns a pick or a move into a reloaded
 * evaluator map and a full redraw. A pick draws the points again in GL selection mode, each under
 * its row and column as names, and hands the hit records to select_nearest_hit; a move shifts one
 * coordinate of the selected point. Both end in load_bezier_map and then display_editable_surface,
 * in that order, because the grid comes from the map while the points and the net come straight
 * from the table.
 */
#include "editor.h"

#include "parameters.h"
#include "patch.h"
#include "winapi.h"

#include <GL/gl.h>
#include <GL/glu.h>

float editable_bezier_points[4][4][3] = {
    {{-30, -30, 0}, {-10, -30, 0}, {10, -30, 0}, {30, -30, 0}},
    {{-30, -10, 0}, {-10, -10, 0}, {10, -10, 0}, {30, -10, 0}},
    {{-30, 10, 0}, {-10, 10, 0}, {10, 10, 0}, {30, 10, 0}},
    {{-30, 30, 0}, {-10, 30, 0}, {10, 30, 0}, {30, 30, 0}},
};

const float (*const bezier_patch_table)[4][3] = editable_bezier_points;

std::int32_t selected_row = 0;
std::int32_t selected_column = 0;

namespace {

// One hit record as the pick leaves it: name count, minimum depth, maximum
// depth, row, column.
constexpr int hit_record_words = 5;

void move_selected(int axis, double change)
{
    float &coordinate = editable_bezier_points[selected_row][selected_column][axis];
    coordinate = static_cast<float>(static_cast<double>(coordinate) + change);
    load_bezier_map();
    display_editable_surface();
}

} // namespace

void display_editable_surface()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    draw_iso_curve_grid();

    glPointSize(5.0f);
    glBegin(GL_POINTS);
    glColor3f(0.0f, 0.0f, 1.0f);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (row != selected_row || column != selected_column)
                glVertex3fv(editable_bezier_points[row][column]);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3fv(editable_bezier_points[selected_row][selected_column]);
    glEnd();

    glColor3f(0.0f, 1.0f, 0.0f);
    draw_control_net();

    glFlush();
    SwapBuffers(wglGetCurrentDC());
}

void pick_control_point(ToolkitMouseEvent *event)
{
    const int x = event->x;
    const int y = event->y;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLuint selection_buffer[selection_buffer_size];
    glSelectBuffer(selection_buffer_size, selection_buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // glLoadName below replaces the top name, so the stack needs one entry first; the 1 itself is
    // overwritten before a point is drawn.
    glPushName(1);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Mouse y counts down from the top and GL's y up from the bottom: at height 400, y = 100
    // becomes 300. The pick matrix has to come before the perspective is multiplied in.
    gluPickMatrix(x, viewport[3] - y, 6.0, 6.0, viewport);
    // A window shrunk to no height has no picture to pick from; keep the
    // aspect finite all the same.
    const double aspect =
        viewport[3] != 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
    gluPerspective(30.0, aspect, 10.0, 1000.0);

    glPointSize(5.0f);
    for (int row = 0; row < 4; ++row) {
        glLoadName(row);
        for (int column = 0; column < 4; ++column) {
            // Names cannot change between glBegin and glEnd, so each point is a primitive of its
            // own and its record carries two names, row then column.
            glPushName(column);
            glBegin(GL_POINTS);
            glVertex3fv(editable_bezier_points[row][column]);
            glEnd();
            glPopName();
        }
    }

    glPopMatrix();
    glFlush();
    // Render mode must be back before select_nearest_hit draws; in selection mode nothing would
    // reach the window.
    const GLint hits = glRenderMode(GL_RENDER);
    select_nearest_hit(hits, selection_buffer);
}

void select_nearest_hit(std::int32_t hits, const std::uint32_t *buffer)
{
    std::int32_t row = selected_row;
    std::int32_t column = selected_column;
    std::uint32_t best_depth = 0xffffffffu;

    // Never read past the pick's buffer, whatever the count says.
    constexpr std::int32_t max_records = selection_buffer_size / hit_record_words;
    // 512 / 5 allows 102 records; a count of 0 or -1 skips the loop, so row and column stay as
    // they were.
    const std::int32_t records = hits < max_records ? hits : max_records;
    for (std::int32_t i = 0; i < records; ++i) {
        const std::uint32_t *record = buffer + i * hit_record_words;
        // Only the names the pick gives, rows and columns 0 to 3, can select.
        if (record[3] > 3 || record[4] > 3)
            continue;
        if (record[1] < best_depth) {
            best_depth = record[1];
            row = static_cast<std::int32_t>(record[3]);
            column = static_cast<std::int32_t>(record[4]);
        }
    }

    selected_row = row;
    selected_column = column;
    load_bezier_map();
    display_editable_surface();
}

void move_selected_x_plus() { move_selected(0, move_step); }
void move_selected_x_minus() { move_selected(0, -move_step); }
void move_selected_y_plus() { move_selected(1, move_step); }
void move_selected_y_minus(ToolkitMouseEvent *) { move_selected(1, -move_step); }
void move_selected_z_plus() { move_selected(2, move_step); }
void move_selected_z_minus() { move_selected(2, -move_step); }
