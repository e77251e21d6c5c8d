import QtQuick
import Tradvale

// The heart of a listing card: filled red when saved.
AppIconButton {
    id: heart

    property bool favorite: false

    implicitWidth: 32
    implicitHeight: 32
    iconSize: 18
    objectName: "favoriteButton"
    iconName: heart.favorite ? "favorite" : "favorite_border"
    iconColor: heart.favorite ? AppColor.danger : AppColor.textSecondary
    accessibleName: heart.favorite ? "Remove from favorites" : "Add to favorites"
}
