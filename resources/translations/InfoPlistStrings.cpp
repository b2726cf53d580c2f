// Read by lupdate only, never compiled: the texts of Info.plist that
// Bundle::localizedInfoDictionary() translates (context "InfoPlist").
// Keep them equal to the values in resources/Info.plist.
QT_TRANSLATE_NOOP("InfoPlist", "Tonrix")
QT_TRANSLATE_NOOP("InfoPlist", "Copyright © 2026 The Tonrix developers")
