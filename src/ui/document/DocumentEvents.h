#pragma once
// The window's edits of the document's sections, announced: each runs on the document and, once it
// succeeded, says which section it added, removed, renamed or changed. A list of the sections that
// follows these signals has a row exactly when the document has its section. An edit that throws
// announces nothing. Reset says the whole document may differ (opened, reverted, undone, replaced).
#include <QObject>
#include <string>

namespace vellicor {
class Document;
}

class DocumentEvents : public QObject {
    Q_OBJECT
public:
    explicit DocumentEvents(vellicor::Document& document, QObject* parent = nullptr);

    vellicor::Document& Doc() const { return document_; }

    void CreateService(const std::string& Name);
    void DeleteService(const std::string& Name);
    void CopyService(const std::string& Source, const std::string& NewName);
    // Replace: New's own section, when it had one, is removed first (sectionRemoved), then Old becomes New.
    void MoveService(const std::string& Old, const std::string& New, bool Replace);
    // Name's lines were changed by an editor of the section (path, comment and the rest).
    void SectionEdited(const std::string& Name);
    // The document may differ in every section.
    void Reset();

signals:
    void sectionAdded(const std::string& name);
    void sectionRemoved(const std::string& name);
    void sectionRenamed(const std::string& oldName, const std::string& newName);
    void sectionChanged(const std::string& name);
    void reset();

private:
    vellicor::Document& document_;
};
