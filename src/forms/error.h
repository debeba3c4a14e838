#pragma once

#include <stdexcept>
#include <string>

namespace pastrel {

// The numbered run-time errors of the forms run time. Handlers catch them and decide what a
// failure means; an error nobody catches ends the program with its message.
enum error_number : int {
    err_type_mismatch = 13,     // blank or non-numeric text where a number is needed
    err_file_not_found = 53,    // a file that cannot be opened
    err_path_not_found = 76,    // a folder that does not exist
    err_bad_file_format = 321,  // a record that cannot be read back
    err_no_element = 340,       // a control array index that has no control
    err_store_refused = 1001,   // a store that did not take a write
};

class run_error : public std::runtime_error {
  public:
    run_error(int number, std::string description);
    int number() const { return number_; }
    const std::string& description() const { return description_; }

  private:
    int number_;
    std::string description_;
};

// Throws the run-time error `number` with its standard description.
[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, const std::string& description);

}  // namespace pastrel
