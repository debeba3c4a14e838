/*
 * Supplies fixed English day and month names, whatever the user's locale.
 */
#include "roles/types.h"

namespace pastrel {

date_names english_date_names() {
    // List order matters: weekday 4 is Thursday at index 4, but month 1 is January at index 0.
    return {{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
            {"January", "February", "March", "April", "May", "June", "July", "August", "September",
             "October", "November", "December"},
            {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}};
}

}  // namespace pastrel
