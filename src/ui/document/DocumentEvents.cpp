/*
 * Runs each edit on the document first and emits its signal afterwards, so listeners find the
 * change already made. The document is held by reference and must outlive this object.
 */
#include "DocumentEvents.h"

#include "Document.h"
#include "ProfileDocument.h"

DocumentEvents::DocumentEvents(vellicor::Document& document, QObject* parent) : QObject(parent), document_(document) {}

void DocumentEvents::CreateService(const std::string& Name) {
    document_.CreateService(Name);
    emit sectionAdded(Name);
}

void DocumentEvents::DeleteService(const std::string& Name) {
    document_.DeleteService(Name);
    emit sectionRemoved(Name);
}

void DocumentEvents::CopyService(const std::string& Source, const std::string& NewName) {
    document_.CopyService(Source, NewName);
    emit sectionAdded(NewName);
}

void DocumentEvents::MoveService(const std::string& Old, const std::string& New, bool Replace) {
    // Another spelling of Old is Old itself, renamed in place: nothing else goes.
    const bool replaced =
        Replace && vellicor::NormalSection(Old) != vellicor::NormalSection(New) && document_.HasSection(New);
    // replaced is settled before this call, since afterwards New exists in either case.
    document_.MoveService(Old, New, Replace);
    // The removal goes first, so a list drops New's old row before Old's row takes that name.
    if (replaced) emit sectionRemoved(New);
    emit sectionRenamed(Old, New);
}

void DocumentEvents::SectionEdited(const std::string& Name) { emit sectionChanged(Name); }

void DocumentEvents::Reset() { emit reset(); }
