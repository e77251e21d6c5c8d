import QtQuick
import Tradvale

// One glyph of the Material Icons font, by the font's own name ("mail",
// "arrow_back"). Decorative: screen readers skip it; the control around it
// carries the name.
Text {
    id: icon

    property string name
    property real size: 20

    text: IconMapper.symbol(icon.name)
    font.family: IconMapper.fontFamily
    font.pixelSize: icon.size
    color: AppColor.label
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    // The glyph's own box, so that icons line up in rows whatever the font's
    // line height.
    width: icon.size
    height: icon.size
    Accessible.ignored: true
}
