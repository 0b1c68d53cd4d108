#pragma once
// FlatProjectReader: reads a project in the flat form straight from a stream, block by block,
// without a JSON tree of the whole text (the tree takes several times the text). It accepts and
// refuses exactly what ProjectJson::Read does for flat texts, with the same error texts.
//
// The stream is read once. A text that turns out not to be flat (no "flatProjectVersion" member)
// answers NotFlat; the caller reads it as a nested text.
#include <istream>
#include <memory>
#include <string>

#include "program/ProjectFormat.h"

namespace program {

class FlatProjectReader {
public:
    enum class Outcome { Read, NotFlat, Refused };
    struct Result {
        Outcome outcome = Outcome::Refused;
        std::shared_ptr<SerializableInstructionItemList> project;  // when Read
        std::string error;                                          // when Refused
    };

    static Result Read(std::istream& in);
};

}  // namespace program
