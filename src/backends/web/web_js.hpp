#pragma once

// The browser side of the web backends (web/lodge_library.js). Numbers cross as doubles and
// ints; texts as NUL-terminated UTF-8.

#include <cstddef>
#include <cstdint>

extern "C" {
// canvas
void lodge_web_canvas_size(int* width, int* height);
double lodge_web_pixel_ratio();
void lodge_web_clear();
void lodge_web_clip(int x, int y, int w, int h);  // w 0: no clip
void lodge_web_fill(double a, double b, double c, double d, double e, double f, double w, double h,
                    double r, double g, double bl, double alpha);
int lodge_web_draw_image(int id, double a, double b, double c, double d, double e, double f,
                         double alpha, double r, double g, double bl);
void lodge_web_draw_text(const char* text, const char* font, double px, double line, double wrap,
                         int align, double a, double b, double c, double d, double e, double f,
                         double r, double g, double bl, double alpha, int measure_only, float* out);
// pictures
// `opaque`: 1 or 0 when known, -1 for the page to find out from the pixels.
void lodge_web_image_load(int id, const char* url, int opaque);
void lodge_web_image_from_bytes(int id, const std::uint8_t* bytes, std::size_t length);
int lodge_web_image_state(int id);  // 0 loading, 1 ready, -1 failed
int lodge_web_image_opaque(int id);
void lodge_web_image_free(int id);
// `file` "" is the bundled font; any other is a scene's, by its file in the scene's folder.
void lodge_web_font_load(const char* file, const char* url);
// A scene font's line height over its size in pixels, once it has arrived; 0 before, and for
// the bundled font.
double lodge_web_font_line(const char* file);
// 1 once the fonts asked for have loaded (or failed).
int lodge_web_font_ready();
void lodge_web_capture(int id, int x, int y, int w, int h, int out_w, int out_h);
int lodge_web_image_png(int id, const char* path);
// sound
void lodge_web_audio_unlock();
void lodge_web_clip_load(int clip, const char* url);
void lodge_web_voice_set(int voice, int clip, double volume, double pitch, int loop);
void lodge_web_voice_play(int voice);
void lodge_web_voice_stop(int voice);
int lodge_web_voice_playing(int voice);
void lodge_web_audio_pause(int on);
// Sound held while the game is held (the phone upright), apart from the game's own pause.
void lodge_web_audio_hold(int on);
int lodge_web_audio_state();  // 0 no sound yet, 1 silent, 2 running
// downloads, the page
// `own` 1: `url` is a file of the game's own site, relative to the game's folder.
void lodge_web_fetch(unsigned request, const char* url, double max_bytes, int own);
int lodge_web_open(const char* url);
int lodge_web_page_call(const char* name);
int lodge_web_portal_call(const char* name);
void lodge_web_log(int level, const char* line);
// Pointer, touch and key events of the canvas and the page, passed to lodge_web_pointer and
// lodge_web_key.
void lodge_web_attach_input();
void lodge_web_system_cursor(int shown);
// Shows why the game cannot start, on the page, as plain text.
void lodge_web_fail(const char* text);
// The page's clock (performance.now), in seconds.
double lodge_web_now();
// Calls the module's lodge_web_frame at every animation frame of the page from now on.
void lodge_web_run_frames();
// The next frame as soon as a picture or font comes in, between the page's animation frames.
void lodge_web_frame_soon();
}
