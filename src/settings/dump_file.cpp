#include "settings/dump_file.h"

#include "forms/error.h"
#include "roles/files.h"

namespace pastrel {

const char* const dump_file_name = "dump.ddp";

namespace {

constexpr int err_device_io = 57;
constexpr int err_file_access = 75;

// The last line of a finished dump: the mark and the number of records before it. A record
// starts with a quote, so the mark can never be taken for one.
const char* const end_mark = "#end ";
// The fourth field of a record whose snippet has "Fill in fields" on.
const char* const fields_mark = "fields";

// A field between double quotes; a quote inside it is doubled.
std::string quoted(const std::string& field) {
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

[[noreturn]] void raise_bad_dump() {
    raise(err_bad_file_format);
}

// Reads the quoted field at `pos` and moves `pos` past its closing quote.
std::string unquote(const std::string& data, std::size_t& pos) {
    if (pos >= data.size() || data[pos] != '"')
        raise_bad_dump();
    std::string out;
    for (++pos; pos < data.size(); ++pos) {
        if (data[pos] != '"') {
            out += data[pos];
        } else if (pos + 1 < data.size() && data[pos + 1] == '"') {
            out += '"';
            ++pos;
        } else {
            ++pos;
            return out;
        }
    }
    raise_bad_dump();  // the file ends inside a field
}

void expect(const std::string& data, std::size_t& pos, const std::string& what) {
    if (data.compare(pos, what.size(), what) != 0)
        raise_bad_dump();
    pos += what.size();
}

}  // namespace

// The file is written whole or reported as failed: every write and the close are checked,
// and the closing mark tells a finished dump from one cut short.
void write_dump_file(const std::string& path, const std::vector<dump_record>& records) {
    std::string data;
    for (const dump_record& r : records) {
        data += quoted(r.caption) + ',' + quoted(r.text);
        if (!r.abbreviation.empty() || r.fields)
            data += ',' + quoted(r.abbreviation);
        if (r.fields)
            data += ',' + quoted(fields_mark);
        data += "\r\n";
    }
    data += end_mark + std::to_string(records.size()) + "\r\n";
    switch (write_file(path, data)) {
        case file_status::ok:
            return;
        case file_status::not_found:
        case file_status::path_not_found:
            raise(err_path_not_found);
        case file_status::no_access:
        case file_status::folder:
        case file_status::not_regular:
            raise(err_file_access, "Path/File access error");
        case file_status::io_error:
        case file_status::too_large:
            raise(err_device_io, "Device I/O error");
    }
    raise(err_device_io, "Device I/O error");
}

std::vector<dump_record> read_dump_file(const std::string& path) {
    std::string data;
    switch (read_file(path, data)) {
        case file_status::ok:
            break;
        case file_status::io_error:
            raise(err_device_io, "Device I/O error");
        default:
            raise(err_file_not_found);
    }

    std::vector<dump_record> records;
    std::size_t pos = 0;
    const std::string mark = end_mark;
    while (data.compare(pos, mark.size(), mark) != 0) {
        dump_record r;
        r.caption = unquote(data, pos);
        expect(data, pos, ",");
        r.text = unquote(data, pos);
        if (pos < data.size() && data[pos] == ',') {
            ++pos;
            r.abbreviation = unquote(data, pos);
            if (pos < data.size() && data[pos] == ',') {
                ++pos;
                if (unquote(data, pos) != fields_mark)
                    raise_bad_dump();
                r.fields = true;
            }
            // A third field alone is only ever written for an abbreviation.
            if (r.abbreviation.empty() && !r.fields)
                raise_bad_dump();
        }
        expect(data, pos, "\r\n");
        records.push_back(std::move(r));
    }
    pos += mark.size();
    expect(data, pos, std::to_string(records.size()) + "\r\n");
    if (pos != data.size())
        raise_bad_dump();
    return records;
}

void remove_dump_file(const std::string& path) {
    remove_file(path);
}

}  // namespace pastrel
