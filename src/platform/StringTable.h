#pragma once
// The program's numbered texts: English from 10000 up; German at the same number plus 10000.
#include <QString>

namespace vellicor {

// The text of number id; empty when there is none.
QString LoadStr(int id);

} // namespace vellicor
