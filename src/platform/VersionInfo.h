#pragma once
// The program's version block, compiled in, read through functions shaped like the platform's
// version-information calls and with the same query paths
// ("\StringFileInfo\040904E4\ProductName", "...\ProductVersion", "...\CompanyName").
#include <QString>
#include <cstdint>

namespace vellicor {

// Size of the version block of the file; 0 when it has none. Only the running program has one.
uint32_t GetFileVersionInfoSize(const QString& fileName);
// Copies the block (of the size above) into data; false when the file has none or size is short.
bool GetFileVersionInfo(const QString& fileName, uint32_t size, void* data);
// Finds the value of a query path in a block read above: a pointer to its text (UTF-8, ending in a
// zero byte) and its length without the zero; false when the block does not hold the path.
bool VerQueryValue(const void* block, const QString& subBlock, const char** buffer, uint32_t* length);

// The value of a query path as a text; empty when the block does not hold it.
QString VersionValue(const void* block, const QString& subBlock);

// Tests take the block away to see the windows without version information.
void SetOwnVersionBlockPresent(bool present);

} // namespace vellicor
