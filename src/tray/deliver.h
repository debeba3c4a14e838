#pragma once

#include "state/program.h"

namespace pastrel {

extern const char* const desktop_message;
// Shown when the target window refused the typed keys and the text went to the clipboard.
extern const char* const refused_message;
// Shown when no window could take the typed text (the remembered one was closed); the text
// went to the clipboard.
extern const char* const window_gone_message;
// Shown when the clipboard could not be written: nothing was delivered.
extern const char* const clipboard_busy_message;

// The window refused the typed keys of `text`: the text goes to the clipboard and the user
// is told so (or told that the clipboard was busy); false when it could not go there.
bool copy_refused_text(program& p, const std::string& text);
// Plays the path box's file, as it is written, without waiting; an empty path plays nothing.
void play_sound_file(program& p);
// After each delivery: the sound, when chk_wav is checked.
void sound_rule(program& p);

// A snippet entry: its text to the clipboard or typed into the remembered window, then the
// sound; a template filled first. Any failure delivers nothing.
void mnu_items_click(program& p, int index);
// A snippet from anywhere (an entry, the team list), delivered as a snippet entry's is: its
// text as stored, or with `fields` its template filled, after the fill-in window when the
// template asks for values.
void deliver_snippet(program& p, const std::string& caption, const std::string& text, bool fields);
// The long and short date entries: the chosen date option's caption, delivered the same way.
void mnu_date_click(program& p);
void mnu_sdate_click(program& p);
// Shows the About box modally; the timer stays off while it is open.
void mnu_about_click(program& p);
// Shows the settings window; the timer stays off while it is open.
void mnu_settings_click(program& p);
// The popup closed, with or without a choice: monitoring and window sampling resume.
void resume_timer(program& p);

// Connects the popup entries: snippets, dates, About, Settings.
void wire_delivery(program& p);

}  // namespace pastrel
