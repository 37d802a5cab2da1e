#pragma once
// Published lists as tests spell them: "Name, Tag, Left", compared with what a class publishes.

#include "pageplayer/toolkit/TypInfo.h"

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> SplitNames(const char* list) {
    std::vector<std::string> names;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        names.push_back(name);
    }
    return names;
}

// The published properties of a class, inherited ones first, in declaration order.
inline std::vector<std::string> PublishedNames(const QMetaObject* cls) {
    std::vector<std::string> names;
    for (const auto& info : GetTypeData(cls).Properties())
        names.push_back(info.Name.toStdString());
    return names;
}
