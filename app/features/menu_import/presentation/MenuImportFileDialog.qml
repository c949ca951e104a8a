import QtQuick
import QtQuick.Dialogs
import Quorvel

// The system's open-file dialog for menu pages; answers through the DialogResult it is given.
FileDialog {
    property DialogResult result: null
    fileMode: FileDialog.OpenFiles
    onAccepted: if (result) result.close(selectedFiles)
    onRejected: if (result) result.dismiss()
}
