#pragma once

class QComboBox;
class QObject;

namespace platform {

// Pop-up buttons whose items carry integer tags, as menu items do. Designer
// files cannot give items data, so a pop-up lists its items' tags in the
// dynamic property "itemTags"; installItemTags() makes them the items' data.
void installItemTags(QObject &root);

// The tag of item `index` of a pop-up button, 0 when none.
int itemTag(const QComboBox &popup, int index);

} // namespace platform
