// Pixel formats over the GLX framebuffer configurations of the screen (and,
// on a palette screen, formats of its 8-bit colour-table visuals that only
// the system draws on), the choice of the closest format for a request, and
// the WGL rendering contexts.
#include "winapi_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace winapi {
namespace {

struct Format {
    GLXFBConfig config = nullptr;
    XVisualInfo *visual = nullptr;
    PIXELFORMATDESCRIPTOR pfd{};
    int caveat = GLX_NONE;
};

std::once_flag formats_once;
// Built once and kept for the whole run, visuals included. The table itself
// is never destroyed: windows use its visuals up to the very end, and the leak
// check at exit still finds every record through it.
std::vector<Format> &formats = *new std::vector<Format>;
std::mutex contexts_lock;
std::unordered_set<ContextRecord *> live_contexts;
thread_local HDC current_dc = nullptr;
thread_local HGLRC current_context = nullptr;

int config_value(Display *d, GLXFBConfig c, int attribute) {
    int v = 0;
    if (glXGetFBConfigAttrib(d, c, attribute, &v) != Success)
        return 0;
    return v;
}

BYTE mask_shift(unsigned long mask) {
    if (!mask)
        return 0;
    BYTE s = 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

BYTE clamp_byte(int v) { return static_cast<BYTE>(std::max(0, std::min(255, v))); }

// The formats of a palette screen: its 8-bit colour-table visuals, described
// as the Windows system describes a palette display, RGB as 3-3-2 fields in
// the pixel, with PFD_NEED_PALETTE. OpenGL does not draw on them here, so
// they offer only drawing to a window through the system.
void add_palette_formats() {
    Display *d = display();
    XVisualInfo wanted{};
    wanted.screen = default_screen();
    int count = 0;
    XVisualInfo *list = XGetVisualInfo(d, VisualScreenMask, &wanted, &count);
    for (int i = 0; list && i < count; ++i) {
        if (list[i].c_class != PseudoColor || list[i].depth != 8)
            continue;
        XVisualInfo one{};
        one.visualid = list[i].visualid;
        int found = 0;
        XVisualInfo *own = XGetVisualInfo(d, VisualIDMask, &one, &found);
        if (!own)
            continue;
        Format f;
        f.visual = own;
        PIXELFORMATDESCRIPTOR &p = f.pfd;
        p.nSize = sizeof(PIXELFORMATDESCRIPTOR);
        p.nVersion = 1;
        p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI | PFD_NEED_PALETTE;
        p.iPixelType = PFD_TYPE_RGBA;
        p.cColorBits = 8;
        p.cRedBits = 3;
        p.cRedShift = 0;
        p.cGreenBits = 3;
        p.cGreenShift = 3;
        p.cBlueBits = 2;
        p.cBlueShift = 6;
        p.iLayerType = PFD_MAIN_PLANE;
        formats.push_back(f);
    }
    if (list)
        XFree(list);
}

void build_formats() {
    Display *d = display();
    add_palette_formats();
    int error_base = 0, event_base = 0;
    if (!glXQueryExtension(d, &error_base, &event_base))
        return;
    int count = 0;
    GLXFBConfig *configs = glXGetFBConfigs(d, default_screen(), &count);
    if (!configs)
        return;
    for (int i = 0; i < count; ++i) {
        GLXFBConfig c = configs[i];
        if (!(config_value(d, c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
            !(config_value(d, c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !config_value(d, c, GLX_X_RENDERABLE) || config_value(d, c, GLX_LEVEL) != 0 ||
            config_value(d, c, GLX_SAMPLE_BUFFERS) != 0)
            continue;
        XVisualInfo *vi = glXGetVisualFromFBConfig(d, c);
        if (!vi)
            continue;
        if (vi->c_class != TrueColor && vi->c_class != DirectColor) {
            XFree(vi);
            continue;
        }
        Format f;
        f.config = c;
        f.visual = vi;
        f.caveat = config_value(d, c, GLX_CONFIG_CAVEAT);
        PIXELFORMATDESCRIPTOR &p = f.pfd;
        p.nSize = sizeof(PIXELFORMATDESCRIPTOR);
        p.nVersion = 1;
        p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        if (config_value(d, c, GLX_DOUBLEBUFFER))
            p.dwFlags |= PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE;
        if (config_value(d, c, GLX_STEREO))
            p.dwFlags |= PFD_STEREO;
        p.iPixelType = PFD_TYPE_RGBA;
        p.cColorBits = clamp_byte(vi->depth);
        p.cRedBits = clamp_byte(config_value(d, c, GLX_RED_SIZE));
        p.cGreenBits = clamp_byte(config_value(d, c, GLX_GREEN_SIZE));
        p.cBlueBits = clamp_byte(config_value(d, c, GLX_BLUE_SIZE));
        p.cAlphaBits = clamp_byte(config_value(d, c, GLX_ALPHA_SIZE));
        p.cRedShift = mask_shift(vi->red_mask);
        p.cGreenShift = mask_shift(vi->green_mask);
        p.cBlueShift = mask_shift(vi->blue_mask);
        if (p.cAlphaBits) {
            unsigned long used = vi->red_mask | vi->green_mask | vi->blue_mask;
            unsigned long alpha = ~used & ((vi->depth >= 32) ? 0xFFFFFFFFul : ((1ul << vi->depth) - 1));
            p.cAlphaShift = alpha ? mask_shift(alpha) : clamp_byte(p.cRedBits + p.cGreenBits + p.cBlueBits);
        }
        p.cAccumRedBits = clamp_byte(config_value(d, c, GLX_ACCUM_RED_SIZE));
        p.cAccumGreenBits = clamp_byte(config_value(d, c, GLX_ACCUM_GREEN_SIZE));
        p.cAccumBlueBits = clamp_byte(config_value(d, c, GLX_ACCUM_BLUE_SIZE));
        p.cAccumAlphaBits = clamp_byte(config_value(d, c, GLX_ACCUM_ALPHA_SIZE));
        p.cAccumBits = clamp_byte(p.cAccumRedBits + p.cAccumGreenBits + p.cAccumBlueBits +
                                  p.cAccumAlphaBits);
        p.cDepthBits = clamp_byte(config_value(d, c, GLX_DEPTH_SIZE));
        p.cStencilBits = clamp_byte(config_value(d, c, GLX_STENCIL_SIZE));
        p.cAuxBuffers = clamp_byte(config_value(d, c, GLX_AUX_BUFFERS));
        p.iLayerType = PFD_MAIN_PLANE;
        formats.push_back(f);
    }
    XFree(configs);
}

void ensure_formats() { std::call_once(formats_once, build_formats); }

// How far an offered size lies from a requested one (lower is closer): a
// request for some bits wants at least some, and then as close as possible;
// a request for none wants as few as possible.
long size_distance(int requested, int offered) {
    if (requested > 0) {
        if (offered == 0)
            return 100000;
        return offered >= requested ? (offered - requested) : 1000 + (requested - offered);
    }
    return offered;
}

} // namespace

int pixel_format_count() {
    ensure_formats();
    return static_cast<int>(formats.size());
}

GLXFBConfig pixel_format_config(int format) {
    ensure_formats();
    if (format < 1 || format > static_cast<int>(formats.size()))
        return nullptr;
    return formats[static_cast<size_t>(format - 1)].config;
}

XVisualInfo *pixel_format_visual(int format) {
    ensure_formats();
    if (format < 1 || format > static_cast<int>(formats.size()))
        return nullptr;
    return formats[static_cast<size_t>(format - 1)].visual;
}

void describe_config(int format, PIXELFORMATDESCRIPTOR *record) {
    ensure_formats();
    if (format < 1 || format > static_cast<int>(formats.size()))
        return;
    *record = formats[static_cast<size_t>(format - 1)].pfd;
}

ContextRecord *context_record(HGLRC context) {
    if (!context)
        return nullptr;
    auto *r = reinterpret_cast<ContextRecord *>(context);
    std::lock_guard<std::mutex> guard(contexts_lock);
    return live_contexts.count(r) ? r : nullptr;
}

void forget_window_gl(HWND window) {
    DcRecord *dc = dc_record(current_dc);
    if (dc && dc->window == window) {
        glXMakeCurrent(display(), None, nullptr);
        current_dc = nullptr;
        current_context = nullptr;
    }
}

} // namespace winapi

using namespace winapi;

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR *request) {
    if (!window_of_dc(dc) || !request)
        return 0;
    ensure_formats();
    if (request->iPixelType != PFD_TYPE_RGBA)
        return 0; // colour-index rendering is not offered
    Display *d = display();
    VisualID default_visual = XVisualIDFromVisual(DefaultVisual(d, default_screen()));
    int default_depth = DefaultDepth(d, default_screen());
    DWORD want = request->dwFlags;
    int best = 0;
    long best_score = LONG_MAX;
    for (size_t i = 0; i < formats.size(); ++i) {
        const Format &f = formats[i];
        const PIXELFORMATDESCRIPTOR &p = f.pfd;
        // What the request needs to draw at all: OpenGL, a window.
        if ((want & PFD_SUPPORT_OPENGL) && !(p.dwFlags & PFD_SUPPORT_OPENGL))
            continue;
        if ((want & PFD_DRAW_TO_WINDOW) && !(p.dwFlags & PFD_DRAW_TO_WINDOW))
            continue;
        bool is_double = (p.dwFlags & PFD_DOUBLEBUFFER) != 0;
        bool is_stereo = (p.dwFlags & PFD_STEREO) != 0;
        long score = 0;
        if (!(want & PFD_DOUBLEBUFFER_DONTCARE)) {
            if ((want & PFD_DOUBLEBUFFER) && !is_double)
                continue;
            if (!(want & PFD_DOUBLEBUFFER) && is_double)
                score += 10000000;
        }
        if (!(want & PFD_STEREO_DONTCARE)) {
            if ((want & PFD_STEREO) && !is_stereo)
                continue;
            if (!(want & PFD_STEREO) && is_stereo)
                score += 10000000;
        }
        if (f.caveat == GLX_SLOW_CONFIG)
            score += 5000000;
        else if (f.caveat == GLX_NON_CONFORMANT_CONFIG)
            score += 2000000;
        // A depth buffer where none was asked for, or none where one was,
        // weighs more than the visual: the screen's default visual may have
        // only formats with depth, while formats without it sit on other
        // visuals, which a window takes with a colormap of its own.
        if (!(want & PFD_DEPTH_DONTCARE)) {
            if ((request->cDepthBits > 0) != (p.cDepthBits > 0))
                score += 3000000;
            score += size_distance(request->cDepthBits, p.cDepthBits) * 100;
        }
        if (f.visual->visualid != default_visual)
            score += f.visual->depth == default_depth ? 500000 : 1000000;
        score += size_distance(request->cAlphaBits, p.cAlphaBits) * 10;
        score += size_distance(request->cStencilBits, p.cStencilBits) * 10;
        score += size_distance(request->cAccumBits, p.cAccumBits);
        score += size_distance(request->cAuxBuffers, p.cAuxBuffers);
        if (score < best_score) {
            best_score = score;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR *) {
    WindowRef w = window_of_dc(dc);
    if (!w)
        return FALSE;
    XVisualInfo *vi = pixel_format_visual(format);
    if (!vi)
        return FALSE;
    if (w->pixel_format)
        return w->pixel_format == format ? TRUE : FALSE; // set once per window
    recreate_client(w.get(), vi);
    w->pixel_format = format;
    return TRUE;
}

int WINAPI GetPixelFormat(HDC dc) {
    WindowRef w = window_of_dc(dc);
    return w ? w->pixel_format : 0;
}

int WINAPI DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR *record) {
    if (!window_of_dc(dc))
        return 0;
    int count = pixel_format_count();
    if (!record)
        return count;
    if (format < 1 || format > count || bytes < sizeof(PIXELFORMATDESCRIPTOR))
        return 0;
    describe_config(format, record);
    return count;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    WindowRef w = window_of_dc(dc);
    if (!w || !w->pixel_format || !pixel_format_config(w->pixel_format))
        return FALSE;
    glXSwapBuffers(display(), w->client);
    return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    WindowRef w = window_of_dc(dc);
    // A format without OpenGL (a palette screen's) has no context.
    if (!w || !w->pixel_format || !pixel_format_config(w->pixel_format))
        return nullptr;
    GLXContext c = glXCreateNewContext(display(), pixel_format_config(w->pixel_format),
                                       GLX_RGBA_TYPE, nullptr, True);
    if (!c)
        return nullptr;
    auto *r = new ContextRecord;
    r->context = c;
    r->pixel_format = w->pixel_format;
    std::lock_guard<std::mutex> guard(contexts_lock);
    live_contexts.insert(r);
    return reinterpret_cast<HGLRC>(r);
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
    ContextRecord *r = context_record(context);
    if (!r)
        return FALSE;
    if (current_context == context) {
        glXMakeCurrent(display(), None, nullptr);
        current_context = nullptr;
        current_dc = nullptr;
    }
    glXDestroyContext(display(), r->context);
    std::lock_guard<std::mutex> guard(contexts_lock);
    live_contexts.erase(r);
    delete r;
    return TRUE;
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    if (!context) {
        if (current_context && display_open())
            glXMakeCurrent(display(), None, nullptr);
        current_context = nullptr;
        current_dc = nullptr;
        return TRUE;
    }
    ContextRecord *r = context_record(context);
    WindowRef w = window_of_dc(dc);
    if (!r || !w || w->pixel_format != r->pixel_format)
        return FALSE;
    if (!glXMakeCurrent(display(), w->client, r->context))
        return FALSE;
    current_context = context;
    current_dc = dc;
    return TRUE;
}

HGLRC WINAPI wglGetCurrentContext() { return current_context; }

HDC WINAPI wglGetCurrentDC() { return current_dc; }
