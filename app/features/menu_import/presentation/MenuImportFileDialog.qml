import QtQuick
import QtQuick.Dialogs
import Quorvel.Kit
import Quorvel.MenuImport

// The system's open-file dialog for menu pages; answers through the DialogResult it is given
// (named `reply`: a dialog's own `result` is Qt's and final).
FileDialog {
    property DialogResult reply: null
    fileMode: FileDialog.OpenFiles
    onAccepted: if (reply) reply.close(selectedFiles)
    onRejected: if (reply) reply.dismiss()
}
