#include "command/usage.h"

#include <cstddef>
#include <cstring>

#include "pastrel_version.h"

namespace pastrel {

namespace {

// One command of the usage text and of the manual page.
struct usage_entry {
    const char* synopsis;
    const char* summary;
};

constexpr usage_entry usage_entries[] = {
    {"--picker", "Open the snippet picker of the running Pastrel at the mouse pointer."},
    {"--menu", "Open the tray menu of the running Pastrel at the mouse pointer."},
    {"--settings", "Open the settings window of the running Pastrel."},
    {"--deliver NAME",
     "Deliver the snippet whose caption (exactly) or abbreviation is NAME into the window in "
     "front, as choosing it in the menu would."},
    {"--list [--json]",
     "Print the snippets in menu order, one a line: the caption, a tab and the abbreviation. "
     "With --json, print them as an export file."},
    {"--add CAPTION [--text TEXT]",
     "Add a snippet with this caption at the end of the list; its text is TEXT, or else what "
     "comes on standard input."},
    {"--export FILE", "Write every snippet into the snippet file FILE, as Export does."},
    {"--import FILE",
     "Add the snippets of the snippet file FILE that are not stored yet, all of them or none, "
     "as Import does."},
    {"--quit", "End the running Pastrel, as Exit in the menu does."},
    {"--help", "Print the commands and their exit codes."},
    {"--version", "Print the program's version."},
};

const char* const usage_line = "pastrel [COMMAND]";
const char* const start_note = "Without a command, Pastrel starts in the tray.";
const char* const dash_note = "Put -- before a NAME, CAPTION or FILE that starts with a dash.";

struct exit_entry {
    const char* code;
    const char* meaning;
};

constexpr exit_entry exit_entries[] = {
    {"0", "done"},
    {"1", "refused or failed; the reason is on standard error"},
    {"2", "the command line is wrong"},
};

constexpr std::size_t summary_column = 24;
constexpr std::size_t line_width = 79;

// A summary in lines that end before line_width, each after summary_column spaces; the first
// one goes on where the caller's line stands.
std::string wrapped(const char* text) {
    std::string out;
    std::size_t column = summary_column;
    for (const char* p = text; *p;) {
        const char* space = std::strchr(p, ' ');
        std::size_t length = space ? static_cast<std::size_t>(space - p) : std::strlen(p);
        if (column > summary_column && column + 1 + length > line_width) {
            out += '\n';
            out.append(summary_column, ' ');
            column = summary_column;
        } else if (column > summary_column) {
            out += ' ';
            ++column;
        }
        out.append(p, length);
        column += length;
        p += length;
        if (*p)
            ++p;
    }
    return out;
}

// Text for roff: a backslash and a dash as roff writes them, and no line that roff would take
// for a request.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

// A synopsis in roff: the options in bold, the words they take in italics.
std::string roff_synopsis(const std::string& synopsis) {
    std::string out;
    std::size_t pos = 0;
    while (pos < synopsis.size()) {
        std::size_t end = synopsis.find(' ', pos);
        if (end == std::string::npos)
            end = synopsis.size();
        std::string word = synopsis.substr(pos, end - pos);
        pos = end + 1;
        std::string open, close;
        if (word.front() == '[') {
            open = "[";
            word.erase(0, 1);
        }
        if (word.back() == ']') {
            close = "]";
            word.pop_back();
        }
        bool option = word.compare(0, 1, "-") == 0;
        out += (out.empty() ? "" : " ") + open + (option ? "\\fB" : "\\fI") + roff(word) + "\\fR" +
               close;
    }
    return out;
}

}  // namespace

const char* program_version() {
    return PASTREL_VERSION;
}

std::string usage_text() {
    std::string out = "Usage: ";
    out.append(usage_line).append("\n\n").append(start_note).append("\n\nCommands:\n");
    for (const usage_entry& e : usage_entries) {
        std::size_t head = 2 + std::strlen(e.synopsis);
        out.append("  ").append(e.synopsis);
        if (head + 2 > summary_column)
            out.append("\n").append(summary_column, ' ');
        else
            out.append(summary_column - head, ' ');
        out.append(wrapped(e.summary)).append("\n");
    }
    out.append("\n").append(dash_note).append("\n\nExit codes:\n");
    for (const exit_entry& e : exit_entries)
        out.append("  ").append(e.code).append("  ").append(e.meaning).append("\n");
    return out;
}

std::string version_text() {
    return std::string("Varnock Pastrel ") + program_version() + "\n";
}

std::string manual_page() {
    std::string out =
        std::string(".TH PASTREL 1 \"\" \"Pastrel ") + program_version() + "\" \"User Commands\"\n";
    out += ".SH NAME\npastrel \\- tray snippet tool: paste or type texts you use again and again\n";
    out += ".SH SYNOPSIS\n.B pastrel\n[\\fICOMMAND\\fR]\n";
    out +=
        ".SH DESCRIPTION\nPastrel keeps a list of text snippets in a tray menu. A chosen snippet "
        "goes to the clipboard or is typed into the window that was in front.\n.PP\n" +
        roff(start_note) + "\n";
    out += ".SH COMMANDS\n";
    for (const usage_entry& e : usage_entries)
        out += ".TP\n" + roff_synopsis(e.synopsis) + "\n" + roff(e.summary) + "\n";
    out += ".PP\n" + roff(dash_note) + "\n";
    out += ".SH EXIT STATUS\n";
    for (const exit_entry& e : exit_entries)
        out += std::string(".TP\n.B ") + e.code + "\n" + roff(e.meaning) + "\n";
    return out;
}

}  // namespace pastrel
