#include "forms/error.h"

namespace pastrel {

namespace {

std::string describe(int number) {
    switch (number) {
        case err_type_mismatch:
            return "Type mismatch";
        case err_file_not_found:
            return "File not found";
        case err_path_not_found:
            return "Path not found";
        case err_bad_file_format:
            return "Bad file format";
        case err_no_element:
            return "Control array element does not exist";
        case err_store_refused:
            return "The settings store did not accept the change";
        default:
            return "Application-defined or object-defined error";
    }
}

}  // namespace

run_error::run_error(int number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

void raise(int number) {
    throw run_error(number, describe(number));
}

void raise(int number, const std::string& description) {
    throw run_error(number, description);
}

}  // namespace pastrel
