import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business's branches: a card per branch with the main-branch badge and
// its place, the branch form and the remove confirmation.
Item {
    id: tab
    required property BranchDirectoryController branches
    property string removeId
    property string removeName

    StateView {
        anchors.fill: parent
        visible: tab.branches.locations.count === 0
        state: "empty"
        iconName: "location_on"
        title: "No Locations"
        message: "Add stores or physical business branches."
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.bottomMargin: 72
        visible: tab.branches.locations.count > 0
        clip: true
        spacing: 12
        topMargin: 16
        model: tab.branches.locations
        ScrollBar.vertical: ScrollBar {}
        delegate: SectionCard {
            id: card
            readonly property BusinessLocationsTab owner: card.ListView.view.parent as BusinessLocationsTab
            required property string id
            required property string name
            required property string address
            required property string phone
            required property bool isMain
            required property string geography
            x: 16
            width: Math.min(card.ListView.view.width - 32, 860)

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppIcon { name: "store"; size: 28; color: AppColor.link; Accessible.ignored: true }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Label { text: card.name; font.pixelSize: 15; font.weight: Font.Bold; color: AppColor.label }
                        Rectangle {
                            visible: card.isMain
                            width: mainText.implicitWidth + 12
                            height: mainText.implicitHeight + 4
                            radius: 4
                            color: AppColor.alpha(AppColor.success, 0.14)
                            Label { id: mainText; anchors.centerIn: parent; text: "MAIN BRANCH"; font.pixelSize: 11; font.weight: Font.Bold; color: AppColor.success }
                        }
                    }
                    RowLayout {
                        visible: card.address.length > 0
                        spacing: 4
                        AppIcon { name: "place"; size: 14; color: AppColor.textSecondary; Accessible.ignored: true }
                        Label { Layout.fillWidth: true; text: card.address; font.pixelSize: 13; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                    }
                    RowLayout {
                        visible: card.geography.length > 0
                        spacing: 4
                        AppIcon { name: "location_on"; size: 14; color: AppColor.link; Accessible.ignored: true }
                        Label { Layout.fillWidth: true; text: card.geography; font.pixelSize: 13; color: AppColor.label; wrapMode: Text.Wrap }
                    }
                    RowLayout {
                        visible: card.phone.length > 0
                        spacing: 4
                        AppIcon { name: "phone"; size: 14; color: AppColor.textSecondary; Accessible.ignored: true }
                        Label { text: card.phone; font.pixelSize: 13; color: AppColor.textSecondary }
                    }
                }
                AppIconButton {
                    iconName: "edit"
                    accessibleName: "Edit " + card.name
                    onClicked: card.owner.branches.openLocationForm(card.id)
                }
                AppIconButton {
                    iconName: "delete_outline"
                    iconColor: AppColor.danger
                    accessibleName: "Remove " + card.name
                    onClicked: { card.owner.removeName = card.name; card.owner.removeId = card.id }
                }
            }
        }
    }

    AppButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Add Location"
        onClicked: tab.branches.openLocationForm("")
    }

    LocationFormDialog {
        form: tab.branches.locationForm
    }

    AppDialog {
        objectName: "removeLocationDialog"
        shown: tab.removeId.length > 0
        closeOnOutside: true
        title: "Remove Location"
        acceptText: "Remove"
        acceptVariant: "destructive"
        onAccepted: tab.branches.confirmRemoveLocation(tab.removeId)
        onCancelled: tab.removeId = ""
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: "Are you sure you want to remove " + tab.removeName + "? This will soft-delete their location row."
        }
    }

    Connections {
        target: tab.branches
        function onLocationRemoved() { tab.removeId = "" }
    }
}
