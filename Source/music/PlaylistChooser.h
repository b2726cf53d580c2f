#pragma once

#include "Source/music/Playlist.h"
#include "Source/quiz/QuestionKinds.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <vector>

class QComboBox;

// The settings page's playlist pop-up: one item per playlist, titled with its
// number of songs and carrying its "Playlist ID"; only valid playlists can be
// chosen. The player's choice is stored by the controller's playlistChanged().
class PlaylistChooser
{
    Q_DECLARE_TR_FUNCTIONS(PlaylistChooser)

public:
    // The title of a playlist: "%@ (empty)", "%@ (1 song)" or
    // "%@ (%d songs)", localised.
    static QString titleForPlaylist(const QString &name, std::size_t trackCount);

    // Fills `popup` with `list`, the master playlist first and a separator
    // after it, and selects the stored SelectedPlaylistID's item; without
    // one, the master playlist, whose id then becomes the stored choice. A
    // playlist that cannot give a quiz of `mix` is listed but cannot be
    // chosen, and says why in its tooltip.
    static void fill(QComboBox &popup, const std::vector<Playlist> &list,
                     QuestionMix mix = QuestionMix::Classic);
};
