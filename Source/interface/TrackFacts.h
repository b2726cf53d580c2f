#pragma once

class QLabel;
class Track;

// The facts of the track just asked about, one a line (title, artist, album,
// composer, year), in `field` and its tooltip; what does not fit is cut.
void showTrackFacts(QLabel &field, const Track &track);
