#pragma once
// What a change of a document would make of its bytes, worked out on a private copy, so a front end
// can show the change before it asks whether to make it.
#include <functional>
#include <string>

#include "Document.h"

namespace vellicor {

// The output bytes of a document opened on Bytes after Change ran on it. Throws what Change throws;
// nothing of the caller's files is touched.
std::string BytesAfterChange(const std::string& Bytes, const std::function<void(Document&)>& Change);

} // namespace vellicor
