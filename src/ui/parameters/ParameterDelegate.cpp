/*
 * Gives each value cell an editor that suits its parameter's type and carries the value in and
 * out. Qt calls createEditor, then setEditorData, then setModelData when the edit is committed.
 * The first two build the same word list from the parameter, so an index found in one fits the
 * list made by the other. What the user enters goes to the model's setData, which has the last
 * word on it.
 */
#include "ParameterDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "AllParametersModel.h"
#include "ProfileDocument.h"
#include "SambaReading.h"

using vellicor::SambaType;

namespace {

// The table hands over indexes of the filter, whose row numbers differ from the model's, so the
// index is mapped back first. An index of another model gives null.
const vellicor::ParameterRow* RowOf(const QModelIndex& index) {
    const QModelIndex source = [&] {
        if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model())) return proxy->mapToSource(index);
        return index;
    }();
    const auto* model = qobject_cast<const AllParametersModel*>(source.model());
    return model ? model->RowAt(source.row()) : nullptr;
}

// What a field of the type lets one type; the model's rules decide the rest.
QString PatternOf(SambaType type) {
    switch (type) {
    // The validator matches the whole text: "-0x1F" fits here, "12k" does not. The counts limit
    // the digits, not the value, so 9999999999 can be typed.
    case SambaType::Integer: return QStringLiteral("[-+]?(0[xX][0-9a-fA-F]{1,8}|[0-9]{1,10})");
    case SambaType::Octal: return QStringLiteral("[0-7]{1,5}");
    case SambaType::Bytes: return QStringLiteral("[0-9]{1,10}[kKmMgG]?");
    default: return {};
    }
}

// What a word of an enumeration means to Samba: a flag for its spellings of one ("No", "False", "0"),
// else the word itself.
std::string MeaningOfWord(std::string_view word) {
    // The leading control character keeps a flag's meaning from equalling that of an ordinary
    // word.
    if (const auto flag = vellicor::SambaBool(word)) return *flag ? "\x01yes" : "\x01no";
    return vellicor::NormalKey(word);
}

// The words the list offers: the first spelling of each value, so "No", "False" and "0" show as "No".
std::vector<std::string> OfferedWords(const std::vector<std::string>& words) {
    std::vector<std::string> offered;
    for (const std::string& word : words) {
        // Words are compared by meaning and keep their order: No, False, Auto, Yes is offered as
        // No, Auto, Yes.
        const std::string meaning = MeaningOfWord(word);
        bool known = false;
        for (const std::string& shown : offered) known = known || MeaningOfWord(shown) == meaning;
        if (!known) offered.push_back(word);
    }
    return offered;
}

} // namespace

QWidget* ParameterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const vellicor::ParameterRow* row = RowOf(index);
    const vellicor::SambaParameter* parameter = row ? row->Parameter : nullptr;
    if (parameter && (parameter->Type == SambaType::Bool || parameter->Type == SambaType::BoolRev ||
                      parameter->Type == SambaType::Enum)) {
        auto* list = new QComboBox(parent);
        list->setObjectName(QStringLiteral("ValueList"));
        if (parameter->Type == SambaType::Enum) {
            for (const std::string& word : OfferedWords(parameter->EnumWords)) list->addItem(ShownText(word));
        } else {
            // setEditorData relies on this order: index 0 is yes and 1 is no.
            list->addItems({QStringLiteral("yes"), QStringLiteral("no")});
        }
        return list;
    }
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ValueEdit"));
    edit->setFrame(false);
    // A line edit holds 32767 characters by default. A longer value would be cut on opening and
    // written back short.
    edit->setMaxLength(std::numeric_limits<int>::max());
    if (parameter) {
        if (parameter->Type == SambaType::Char) edit->setMaxLength(1);
        const QString pattern = PatternOf(parameter->Type);
        if (!pattern.isEmpty())
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    }
    (void)option;
    return edit;
}

void ParameterDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        const vellicor::ParameterRow* row = RowOf(index);
        // Stays -1 when the value matches no offered word, and the list then opens with nothing
        // chosen.
        int at = -1;
        if (row && row->Parameter && row->Parameter->Type == SambaType::Enum) {
            const std::string meaning = MeaningOfWord(TypedText(value));
            const std::vector<std::string> offered = OfferedWords(row->Parameter->EnumWords);
            for (std::size_t i = 0; i < offered.size() && at < 0; ++i)
                if (MeaningOfWord(offered[i]) == meaning) at = int(i);
        } else if (const auto flag = vellicor::SambaBool(TypedText(value))) {
            at = *flag ? 0 : 1;
        }
        list->setCurrentIndex(at);
        // Kept for setModelData to compare with. A list opened at 1 and left there writes nothing;
        // one opened at -1 writes as soon as a word is chosen.
        list->setProperty("shownIndex", at);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(value);
}

void ParameterDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // The list shows one spelling per value: leaving it where it opened keeps the file's own text.
        if (list->currentIndex() >= 0 && list->currentIndex() != list->property("shownIndex").toInt())
            model->setData(index, list->currentText(), Qt::EditRole);
        return;
    }
    // The field keeps no record of its opening text, so the model receives the text even when it
    // is unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) model->setData(index, edit->text(), Qt::EditRole);
}
