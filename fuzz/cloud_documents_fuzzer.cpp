// Cloud documents as this device reads them: the store file's tagged value encoding, the compact
// JSON of stored values, and the readers of every record the till takes from the cloud. The first
// byte picks the record; the rest is a document's fields as the store file keeps them. A record
// that reads must write back to fields that read again.

#include "core/data/business/auth_user_model.h"
#include "core/data/business/business_settings.h"
#include "core/data/firestore/json_bytes.h"
#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/value_json.h"
#include "features/auth/models/invite_model.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/record_readers.h"
#include "features/auth/models/role_model.h"
#include "features/compliance/closing_tasks/closing_task.h"
#include "features/menu/models/choice_answer.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/printing/models/printer_config.h"
#include "features/printing/models/receipt_layout_settings.h"
#include "core/data/business/store_hours.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"
#include "fuzz_input.h"

namespace {

using namespace quorvel;

template <class Record>
void readAndRestore(const cloud::ValueMap& fields) {
  const Record record = Record::fromMap(fields);
  (void)Record::fromMap(record.toMap());
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::bytesOf(data + 1, size - 1);
  fuzz::readOrRefuse([&] {
    const cloud::ValueMap fields = cloud::decodeDocument(text);
    // The store file writes back what it read.
    const std::string stored = cloud::encodeDocument(fields);
    if (cloud::encodeDocument(cloud::decodeDocument(stored)) != stored) __builtin_trap();
    fuzz::readOrRefuse([&] { (void)jsonBytes(cloud::Value(fields)); });
    switch (data[0] % 16) {
      case 0: readAndRestore<MenuItemModel>(fields); break;
      case 1: (void)MenuCategoryModel::fromMap(fields); break;
      case 2: (void)MenuChoice::fromMap(fields); break;
      case 3: (void)ChoiceAnswer::fromMap(fields); break;
      case 4: readAndRestore<TableModel>(fields); break;
      case 5: (void)RoomModel::fromMap(fields); break;
      case 6: (void)MemberModel::fromMap(fields, data[0] & 0x80); break;
      case 7: {
        const RoleModel role = RoleModel::fromMap(fields, "role-1");
        (void)RoleModel::fromMap(role.toMap(), "role-1");
        break;
      }
      case 8: (void)InviteModel::fromMap(fields, "ABCD2345"); break;
      case 9: (void)BusinessSettings::fromMap(fields); break;
      case 10: {
        const PrinterConfig printer = PrinterConfig::fromDoc("printer-1", fields);
        (void)PrinterConfig::fromDoc("printer-1", printer.toMap());
        break;
      }
      case 11: {
        const ReceiptLayoutSettings layout = ReceiptLayoutSettings::fromMap(&fields);
        const cloud::ValueMap written = layout.toMap();
        (void)ReceiptLayoutSettings::fromMap(&written);
        break;
      }
      case 12: (void)StoreHours::fromMap(fields.find("storeHours")); break;
      case 13:
        (void)parsePermissionSwitches(fields.find("permissions"));
        (void)parseDiscountPercent(fields.find("discountLimit"));
        break;
      case 14: (void)AuthUserModel::fromMap("uid-1", fields); break;
      case 15:
        // A jobs list that is no list is reported, then refused in words staff see.
        try {
          (void)parseClosingTasksDoc(cloud::DocumentSnapshot(
              cloud::ResourcePath::parse("businesses/b1/settings/closingTasks"), fields, {}));
        } catch (const StateError& refused) {
          if (std::string_view(refused.what()) != "Couldn't load the closing jobs") throw;
        }
        break;
    }
  });
  return 0;
}
