/*
 * Copies each combo box's list of tag texts into its items' user data, where itemTag() reads them
 * back as integers.
 */
#include "platform/PopUpButtons.h"

#include <QComboBox>
#include <QStringList>
#include <QVariant>

namespace platform {

void installItemTags(QObject &root)
{
    for (QComboBox *popup : root.findChildren<QComboBox *>()) {
        const QStringList tags = popup->property("itemTags").toStringList();
        // The shorter list sets the end: with three items and two tags the third item gets no data
        // here.
        for (int i = 0; i < popup->count() && i < tags.size(); ++i)
            popup->setItemData(i, tags.at(i).toInt(), Qt::UserRole);
    }
}

int itemTag(const QComboBox &popup, int index)
{
    return popup.itemData(index, Qt::UserRole).toInt();
}

} // namespace platform
