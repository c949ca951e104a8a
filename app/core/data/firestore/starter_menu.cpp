/*
 * Builds the starting categories and preset choices from literals, as value maps ready to be
 * stored. Two local builders take each document's id once and put it both beside the data and in
 * its "id" field, so the two can't differ. Nothing is written here; each call returns a fresh
 * list.
 */
#include "core/data/firestore/starter_menu.h"

#include <cstdint>

namespace quorvel {

namespace {

// The colour needs 64 bits: an opaque one such as 0xFFE76F51 is 4293357393, above the signed
// 32-bit maximum. The list of choice ids starts empty.
StarterDocument category(const char* id, const char* name, std::int64_t argb, int position) {
  return {id, cloud::ValueMap{{"id", id},
                              {"name", name},
                              {"color", argb},
                              {"position", position},
                              {"choiceIds", cloud::ValueArray{}}}};
}

// isDefault comes last so that an entry may leave it out and get false.
struct Answer {
  const char* id;
  const char* name;
  double priceDelta;
  bool isDefault = false;
};

StarterDocument choice(const char* id, const char* name, const char* pick, bool mustAsk,
                       std::initializer_list<Answer> answers) {
  cloud::ValueArray stored;
  // The stored array keeps the order in which the answers are listed.
  for (const auto& a : answers)
    stored.emplace_back(cloud::ValueMap{
        {"id", a.id}, {"name", a.name}, {"priceDelta", a.priceDelta}, {"isDefault", a.isDefault}});
  return {id, cloud::ValueMap{{"id", id}, {"name", name}, {"pick", pick}, {"mustAsk", mustAsk}, {"answers", stored}}};
}

}  // namespace

// Each position equals the entry's place in the list, 0 to 5; an inserted category means
// renumbering those after it.
std::vector<StarterDocument> starterCategories() {
  return {
      category(kMainCategoryId, "Main", 0xFFE76F51, 0), category("cat_side", "Side", 0xFF2A9D8F, 1),
      category("cat_drink", "Drink", 0xFFE9C46A, 2),    category("cat_dessert", "Dessert", 0xFF457B9D, 3),
      category("cat_salad", "Salad", 0xFF8D6E63, 4),    category("cat_pasta", "Pasta", 0xFF7B6DDB, 5),
  };
}

// Each "one" choice marks exactly one answer as default, and the "any" choices mark none. Answer
// ids are unique only within their choice: "regular" is in both preset_spice and preset_size.
std::vector<StarterDocument> presetChoices() {
  return {
      choice("preset_spice", "Spice Level", "one", false,
             {{"mild", "Mild", 0.0, true}, {"regular", "Regular", 0.0}, {"spicy", "Spicy", 0.0},
              {"extra_spicy", "Extra Spicy", 0.0}}),
      choice("preset_cheese", "Cheese", "any", false,
             {{"normal_cheese", "Normal Cheese", 0.0}, {"extra_cheese", "Extra Cheese", 1.5},
              {"no_cheese", "No Cheese", 0.0}}),
      choice("preset_size", "Portion Size", "one", true,
             {{"regular", "Regular", 0.0, true}, {"large", "Large", 2.0}, {"extra_large", "Extra Large", 4.0}}),
      choice("preset_extras", "Add Extras", "any", false,
             {{"extra_sauce", "Extra Sauce", 0.5}, {"extra_cheese_2", "Extra Cheese", 1.5}, {"bacon", "Bacon", 2.0},
              {"mushrooms", "Mushrooms", 1.0}}),
      choice("preset_remove", "Remove Ingredients", "any", false,
             {{"no_onion", "No Onion", 0.0}, {"no_tomato", "No Tomato", 0.0}, {"no_pickle", "No Pickles", 0.0},
              {"no_sauce", "No Sauce", 0.0}}),
      choice("preset_ice", "Ice Level", "one", false,
             {{"regular_ice", "Regular Ice", 0.0, true}, {"less_ice", "Less Ice", 0.0}, {"no_ice", "No Ice", 0.0}}),
  };
}

}  // namespace quorvel
