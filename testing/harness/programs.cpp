#include "harness.h"

namespace harness {

const std::vector<std::string> &program_names() {
    static const std::vector<std::string> names = {
        "Talvimore", "Brenquist",  "Ostravel",  "Kimbrath",  "Yulvenar",  "Cathenby",  "Fenlosk",
        "Ulbrisset", "Pomberlain", "Dravellis", "Nelquarry", "Izzenmark", "Hoskwind",  "Lunwhistle",
        "Pashtillo", "Sefaroon",   "Gorvetta",  "Wilparo",   "Jorvantle", "Ezmorrin",  "Vashtorne",
    };
    return names;
}

std::string program_title(const std::string &name) {
    if (name == "Yulvenar")
        return "OpenGL Ambrevoth Windows NT \xe7\x89\x88";
    return name;
}

} // namespace harness
