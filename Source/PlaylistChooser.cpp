#include "Source/PlaylistChooser.h"

#include "Source/GamePreferences.h"

#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QComboBox>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

namespace {

// The represented object of a pop-up item: a number as read from the
// library, or nothing.
QVariant playlistIDObject(const plist::Value &value)
{
    if (value.isInteger())
        return QVariant(qlonglong(value.integer()));
    if (value.isReal())
        return QVariant(value.real());
    return {};
}

// Equality of two numbers, as numbers: 7 equals 7.0; a text never equals a
// number, and nothing equals nothing.
bool sameNumber(const QVariant &a, const QVariant &b)
{
    if (!platform::isNumber(a) || !platform::isNumber(b))
        return false;
    const auto isReal = [](const QVariant &value) {
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
    };
    if (!isReal(a) && !isReal(b))
        return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
}

} // namespace

QString PlaylistChooser::titleForPlaylist(const QString &name, std::size_t trackCount)
{
    if (trackCount == 0)
        return platform::format(tr("%@ (empty)"), {name});
    if (trackCount == 1)
        return platform::format(tr("%@ (1 song)"), {name});
    return platform::format(tr("%@ (%d songs)"), {name, qulonglong(trackCount)});
}

void PlaylistChooser::fill(QComboBox &popup, const std::vector<Playlist> &list)
{
    // Filling the menu stores nothing: only the player's choice, which comes
    // through the pop-up's `activated` signal, reaches playlistChanged().
    popup.clear();
    auto *model = qobject_cast<QStandardItemModel *>(popup.model());

    QPersistentModelIndex masterItem;
    for (const Playlist &playlist : list) {
        const QString name = textOfValue(playlist.valueForUndefinedKey("Name"));
        const QVariant playlistID = playlistIDObject(playlist.valueForUndefinedKey("Playlist ID"));
        const plist::Value master = playlist.valueForUndefinedKey("Master");
        const QString title = titleForPlaylist(name, playlist.tracks().size());

        int index = 0;
        if (master.isBoolean() && master.boolean()) {
            popup.insertItem(0, title);
            masterItem = QPersistentModelIndex(model->index(0, 0));
            // The separator follows the items made so far.
            popup.insertSeparator(popup.count());
        } else {
            index = popup.count();
            popup.addItem(title);
        }
        // Invalid playlists are listed, so the player sees every playlist,
        // but cannot be chosen.
        model->item(index)->setEnabled(playlist.validPlaylist());
        popup.setItemData(index, playlistID, Qt::UserRole);
    }

    const QVariant stored = GamePreferences::selectedPlaylistID();
    if (stored.isValid()) {
        for (int i = 0; i < popup.count(); ++i) {
            if (sameNumber(popup.itemData(i, Qt::UserRole), stored)) {
                popup.setCurrentIndex(i);
                return;
            }
        }
    }
    // No choice yet, or a playlist that is gone: the master playlist, and
    // its id becomes the choice. Without a master nothing is selected and
    // the choice is removed.
    popup.setCurrentIndex(masterItem.isValid() ? masterItem.row() : -1);
    GamePreferences::setSelectedPlaylistID(
        popup.currentIndex() >= 0 ? popup.currentData(Qt::UserRole) : QVariant());
}
