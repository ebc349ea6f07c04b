#pragma once
// One run's document: the configuration file opened as the desktop program opens it, with its
// working copy in a private temporary folder that is removed again at the end, whether the command
// succeeded or not.
#include <string>

#include "Document.h"

namespace vellicor::cli {

// A folder only this user can enter, removed with everything in it when it goes.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class ConfSession {
public:
    // Opens File. Throws vellicor::Error naming the file when it cannot be read.
    explicit ConfSession(const std::string& File);

    vellicor::Document& Doc() { return document_; }
    const vellicor::Document& Doc() const { return document_; }

    // The document's copy out, an Error naming Target.
    void CopyOut(const std::string& Target);

private:
    PrivateFolder folder_;        // goes after the document and its working copy
    vellicor::Document document_;
};

} // namespace vellicor::cli
