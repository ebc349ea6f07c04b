/*
 * Builds one block of version texts from the compiled-in pairs and answers queries on copies of
 * it. A caller asks for the size, provides that many bytes, has the block copied in and then looks
 * up paths in its own copy. The pointers a query gives point into that copy, so they last only as
 * long as it does.
 */
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <utility>

#include "ProductVersion.h"

namespace vellicor {
namespace {

const std::pair<const char*, const char*> kEntries[] = {
#include "VersionBlock.inc"
};

// The block's image: a 4-byte length, then "path\0value\0" pairs, then one more zero byte.
const std::string& BlockImage() {
    // Built once, at the first call, so the size reported and the bytes copied later agree.
    static const std::string image = [] {
        std::string body;
        for (const auto& [path, value] : kEntries) {
            body.append(path).push_back('\0');
            body.append(value).push_back('\0');
        }
        body.push_back('\0');
        // The length counts its own four bytes: a body of 40 bytes gives 44.
        const auto total = static_cast<uint32_t>(body.size() + sizeof(uint32_t));
        std::string result(reinterpret_cast<const char*>(&total), sizeof total);
        return result + body;
    }();
    return image;
}

bool& OwnBlockPresent() {
    static bool present = true;
    return present;
}

bool IsOwnExecutable(const QString& fileName) {
    if (!OwnBlockPresent()) return false;
    // Canonical paths have links and ".." resolved, so another spelling of the program's own path
    // still matches.
    return QFileInfo(fileName).canonicalFilePath() ==
           QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

uint32_t GetFileVersionInfoSize(const QString& fileName) {
    return IsOwnExecutable(fileName) ? static_cast<uint32_t>(BlockImage().size()) : 0;
}

bool GetFileVersionInfo(const QString& fileName, uint32_t size, void* data) {
    if (!IsOwnExecutable(fileName) || size < BlockImage().size()) return false;
    std::memcpy(data, BlockImage().data(), BlockImage().size());
    return true;
}

// The block must be one filled by GetFileVersionInfo, as its length field sets how far the search
// goes. buffer and length are written only on a match.
bool VerQueryValue(const void* block, const QString& subBlock, const char** buffer, uint32_t* length) {
    uint32_t total = 0;
    // Copied rather than read through a cast, as the caller's buffer need not be aligned for a
    // uint32_t.
    std::memcpy(&total, block, sizeof total);
    const char* cursor = static_cast<const char*>(block) + sizeof total;
    const char* end = static_cast<const char*>(block) + total;
    const QByteArray wanted = subBlock.toUtf8();
    // An empty path is the closing zero byte, so no entry may have an empty path.
    while (cursor < end && *cursor != '\0') {
        const char* path = cursor;
        const char* value = path + std::strlen(path) + 1;
        if (value >= end) break;
        // The whole path must match, but the case of ASCII letters does not matter.
        if (qstricmp(path, wanted.constData()) == 0) {
            *buffer = value;
            *length = static_cast<uint32_t>(std::strlen(value));
            return true;
        }
        cursor = value + std::strlen(value) + 1;
    }
    return false;
}

QString VersionValue(const void* block, const QString& subBlock) {
    const char* text = nullptr;
    uint32_t length = 0;
    if (!VerQueryValue(block, subBlock, &text, &length)) return QString();
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

void SetOwnVersionBlockPresent(bool present) { OwnBlockPresent() = present; }

} // namespace vellicor
