#include "EditMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>

namespace {
// Qt builds the menu with English texts (no Qt translation is loaded); each standard
// action is known by its text up to the tab that precedes its shortcut.
struct TMenuName {
    const char* English;
    const char* French;
};

// clang-format off
const TMenuName FrenchMenuNames[] = {
    {"&Undo", "&Annuler"},         {"&Redo", "&Rétablir"},        {"Cu&t", "Co&uper"},
    {"&Copy", "&Copier"},          {"&Paste", "Co&ller"},         {"Delete", "&Supprimer"},
    {"Select All", "&Tout sélectionner"}, {"Copy &Link Location", "Copier l'&adresse du lien"},
};
// clang-format on

void TranslateEditMenu(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        const QString name = tab >= 0 ? text.left(tab) : text;
        for (const TMenuName& entry : FrenchMenuNames) {
            if (name == QLatin1String(entry.English))
                action->setText(QString::fromUtf8(entry.French) + (tab >= 0 ? text.mid(tab) : QString()));
        }
    }
}
} // namespace

void PopUpFrenchEditMenu(QMenu* menu, QPoint globalPosition)
{
    TranslateEditMenu(*menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}
