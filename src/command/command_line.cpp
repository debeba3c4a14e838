/*
 * Turns the argument words into one checked command, or into an error text ready to print.
 * parse_command_line finds options in a table, stores their arguments in the command, and hands
 * the result to check_command for the rules that tie fields to kinds. check_command is separate so
 * that commands built elsewhere, such as those decoded from a request, meet the same rules. Every
 * refusal of the parser goes through refuse, which returns at once with ok still false.
 */
#include "command/command_line.h"

#include <cstddef>

#include "forms/text.h"

namespace pastrel {

namespace {

// A command option and the argument it takes, if any (the word the usage text names it by).
struct command_option_rec {
    const char* option;
    command_kind kind;
    const char* argument;
};

// The start kind has no row, since no option gives it. A null argument marks an option that takes
// none, and the parser relies on that to refuse an inline value.
constexpr command_option_rec command_options[] = {
    {"--help", command_kind::help, nullptr},
    {"--version", command_kind::version, nullptr},
    {"--picker", command_kind::picker, nullptr},
    {"--menu", command_kind::menu, nullptr},
    {"--settings", command_kind::settings, nullptr},
    {"--deliver", command_kind::deliver, "NAME"},
    {"--list", command_kind::list, nullptr},
    {"--add", command_kind::add, "CAPTION"},
    {"--export", command_kind::export_file, "FILE"},
    {"--import", command_kind::import_file, "FILE"},
    {"--quit", command_kind::quit, nullptr},
};

// The match is exact, so abbreviated options are unknown. The pointer leads into the static table,
// which lets the parser compare two results to detect a repeated command.
const command_option_rec* find_command_option(const std::string& option) {
    for (const command_option_rec& c : command_options) {
        if (option == c.option)
            return &c;
    }
    return nullptr;
}

// `pattern` with each "{}" replaced by the next of `a` and `b`. One routine builds every
// message, which keeps the small Windows program small.
std::string fill(const char* pattern, const std::string& a = {}, const std::string& b = {}) {
    std::string out;
    // Inserted text goes straight to the output and is not scanned again, so a "{}" typed by the
    // user stays as it is. For example, "'{}' needs a {}" with "--add" and "CAPTION" gives
    // "'--add' needs a CAPTION". A third "{}" would be copied literally.
    const std::string* next[] = {&a, &b};
    std::size_t used = 0;
    for (const char* c = pattern; *c; ++c) {
        if (c[0] == '{' && c[1] == '}' && used < 2) {
            out += *next[used++];
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

parsed_command refuse(const std::string& why) {
    parsed_command r;
    r.error = fill("pastrel: {}\nTry 'pastrel --help' for the commands.\n", why);
    return r;
}

// The pattern is filled first and the finished sentence then passed on as a value, so braces in
// the user's words survive the second fill too.
parsed_command refuse(const char* pattern, const std::string& a, const std::string& b = {}) {
    return refuse(fill(pattern, a, b));
}

// An option still waiting for its argument, which comes from the next plain word: the words
// after "--" are always plain, so that a name may start with a dash there.
struct waiting_argument {
    // Points at a field of the command being parsed, which must stay in place until the argument
    // is stored.
    std::string* target;
    std::string option;
    const char* argument;
};

// A lone "-" is a plain word and can therefore be an argument.
bool is_option_word(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

bool sound_utf8(const std::string& s) {
    return clean_utf8(s) == s;
}

}  // namespace

const char* command_option(command_kind kind) {
    for (const command_option_rec& c : command_options) {
        if (c.kind == kind)
            return c.option;
    }
    // Reached for start. An empty string rather than null lets callers build a std::string from
    // the result directly.
    return "";
}

bool needs_running_program(command_kind kind) {
    switch (kind) {
        case command_kind::picker:
        case command_kind::menu:
        case command_kind::settings:
        case command_kind::deliver:
        case command_kind::add:
        case command_kind::import_file:
        case command_kind::quit:
            return true;
        // Covers start, help, version, list and export. A kind added to the enum without a case
        // above is treated as needing no running program.
        default:
            return false;
    }
}

// The encoding is tested first, then fields the kind does not use, then fields it must have. The
// first problem found is the one reported.
std::string check_command(const command& cmd) {
    if (!sound_utf8(cmd.name) || !sound_utf8(cmd.text) || !sound_utf8(cmd.file))
        return "the arguments must be UTF-8 text without NUL characters";
    bool takes_name = cmd.kind == command_kind::deliver || cmd.kind == command_kind::add;
    bool takes_file =
        cmd.kind == command_kind::export_file || cmd.kind == command_kind::import_file;
    std::string option = command_option(cmd.kind);
    if (!takes_name && !cmd.name.empty())
        return fill("'{}' takes no name", option);
    // Text without text_given is accepted for add, because text read from standard input arrives
    // that way. Missing text is not refused here either.
    if (cmd.kind != command_kind::add && (cmd.text_given || !cmd.text.empty()))
        return "'--text' goes with '--add' only";
    if (!takes_file && !cmd.file.empty())
        return fill("'{}' takes no file", option);
    if (cmd.kind != command_kind::list && cmd.json)
        return "'--json' goes with '--list' only";
    // A name of spaces alone is refused like an empty one.
    if (takes_name && is_blank(cmd.name))
        return fill("'{}' needs a {} that is not blank", option,
                    cmd.kind == command_kind::add ? "CAPTION" : "NAME");
    if (takes_file && is_blank(cmd.file))
        return fill("'{}' needs a FILE", option);
    return "";
}

parsed_command parse_command_line(const std::vector<std::string>& args) {
    parsed_command r;
    command& cmd = r.cmd;
    const command_option_rec* given = nullptr;
    bool json_given = false;
    // Options whose argument did not follow directly, in the order given. Plain words fill them
    // first come, first served: in "--add --text -- -x hello", both options wait at "--", then
    // "-x" becomes the caption and "hello" the text.
    std::vector<waiting_argument> waiting;
    bool plain_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Only the first "--" is a separator; a second one is a plain word like any other.
        if (!plain_only && word == "--") {
            plain_only = true;
            continue;
        }
        if (plain_only || !is_option_word(word)) {
            if (waiting.empty())
                return refuse("unexpected argument '{}'", word);
            *waiting.front().target = word;
            // The entry is removed once filled, so the next plain word goes to the next option, or
            // is refused when none waits.
            waiting.erase(waiting.begin());
            continue;
        }
        // --option=value gives the argument in the same word.
        std::string option = word;
        std::string inline_value;
        bool has_inline = false;
        // The split is at the first equals sign, so "--text=a=b" gives the value "a=b", and
        // "--text=" gives an empty text that still counts as given.
        std::size_t equals = word.find('=');
        if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            option = word.substr(0, equals);
            inline_value = word.substr(equals + 1);
            has_inline = true;
        }
        // Done before the lookup, so "-h" together with "--help" counts as the same command given
        // twice.
        if (option == "-h")
            option = "--help";
        std::string* target = nullptr;
        const char* argument = nullptr;
        if (const command_option_rec* c = find_command_option(option)) {
            if (given == c)
                return refuse("'{}' is given twice", option);
            if (given)
                return refuse("one command at a time: '{}' and '{}'", given->option, option);
            given = c;
            cmd.kind = c->kind;
            argument = c->argument;
            if (argument)
                target = c->kind == command_kind::add || c->kind == command_kind::deliver
                             ? &cmd.name
                             : &cmd.file;
        } else if (option == "--json") {
            if (json_given)
                return refuse("'--json' is given twice");
            json_given = true;
            cmd.json = true;
        } else if (option == "--text") {
            if (cmd.text_given)
                return refuse("'--text' is given twice");
            cmd.text_given = true;
            target = &cmd.text;
            argument = "TEXT";
        } else {
            return refuse("unknown option '{}'", option);
        }
        // No target means the option takes no argument, so a value after an equals sign is an
        // error even when it is empty.
        if (!target) {
            if (has_inline)
                return refuse("'{}' takes no value", option);
            continue;
        }
        // An inline value may start with a dash. A separate word is taken only if it does not look
        // like an option, and the index then moves past it so that it is not read again as a plain
        // word.
        if (has_inline) {
            *target = inline_value;
        } else if (i + 1 < args.size() && !is_option_word(args[i + 1]) && args[i + 1] != "--") {
            *target = args[++i];
        } else {
            waiting.push_back({target, option, argument});
        }
    }
    // Only the option that has waited longest is named.
    if (!waiting.empty()) {
        const waiting_argument& w = waiting.front();
        return refuse("'{}' needs a {} (put -- before one that starts with a dash)", w.option,
                      w.argument);
    }
    // With no command the kind is still start. If both modifiers are present, the message names
    // '--json'.
    if (!given && (cmd.json || cmd.text_given))
        return refuse(cmd.json ? "'--json' goes with '--list' only"
                               : "'--text' goes with '--add' only");
    std::string problem = check_command(cmd);
    if (!problem.empty())
        return refuse(problem);
    r.ok = true;
    return r;
}

}  // namespace pastrel
