import QtQuick

// A picture decoded at the size it is shown (in device pixels) rather than at
// the size of its file: a 3000 x 2000 camera photo in a 180-pixel card would
// otherwise hold 24 MB for as long as the card lives. It starts loading once
// it has been given a size, so no picture is decoded whole on the way, and the
// decoded size moves in steps so that resizing the window does not reload it
// at every pixel. Set `imageSource`, not `source`.
Image {
    id: image

    property url imageSource
    readonly property bool sized: image.width > 0 && image.height > 0

    function step(length: real): int {
        return Math.ceil(length / 32) * 32
    }

    source: image.sized ? image.imageSource : ""
    sourceSize.width: image.step(image.width)
    sourceSize.height: image.step(image.height)
    asynchronous: true
}
