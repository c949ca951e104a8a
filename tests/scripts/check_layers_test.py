#!/usr/bin/env python3
"""The layer check on small trees: a clean one passes, and each wrong include fails with its file."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import check_layers  # noqa: E402

# A clean house: core below the kit below two features, orders using menu, the shell on top.
CLEAN = {
    'app/core/format/money.h': [],
    'app/core/format/money.cpp': ['core/format/money.h'],
    'app/core/platform/clock.h': ['core/format/money.h'],
    'app/shared/widgets/price_text.h': ['core/format/money.h'],
    'app/features/menu/models/dish.h': ['core/format/money.h'],
    'app/features/menu/providers/menu_providers.h': ['features/menu/models/dish.h'],
    'app/features/orders/models/order.h': ['features/menu/models/dish.h'],
    'app/features/orders/presentation/ordering.cpp': [
        'features/orders/models/order.h', 'features/menu/providers/menu_providers.h',
        'shared/widgets/price_text.h'],
    'app/features/shell/presentation/shell.cpp': [
        'features/orders/presentation/ordering.cpp', 'features/menu/models/dish.h'],
    'app/root/root_view.cpp': ['features/shell/presentation/shell.cpp'],
}
LAYERS = 'orders -> menu: orders are made of dishes\n'
# Their QML modules: the kit's, one per feature, the root's importing them all.
QML = {
    'app/shared/widgets/PriceText.qml': 'import QtQuick\nimport Quorvel.Kit\nText {}\n',
    'app/features/menu/presentation/CMakeLists.txt': 'quorvel_qml(MODULE Quorvel.Menu FILES DishCard.qml)\n',
    'app/features/menu/presentation/DishCard.qml': 'import QtQuick\nimport Quorvel.Kit\nimport Quorvel.Menu\nItem {}\n',
    'app/features/orders/presentation/CMakeLists.txt': 'quorvel_qml(MODULE Quorvel.Orders IMPORTS Quorvel.Menu)\n',
    'app/features/orders/presentation/OrderingScreen.qml':
        'import QtQuick\nimport Quorvel.Kit\nimport Quorvel.Menu  // its dish cards\nItem { DishCard {} }\n',
    'app/features/shell/presentation/AppShellView.qml': 'import Quorvel.Kit\nimport Quorvel.Orders\nOrderingScreen {}\n',
    'app/root/RootView.qml': 'import Quorvel.Kit\nimport Quorvel.Menu\nimport Quorvel.Orders\nimport Quorvel\nItem {}\n',
}


class LayerCheckTest(unittest.TestCase):
    def check(self, extra=None, layers=LAYERS, texts=None):
        """`texts` are files written as given (QML files, CMakeLists.txt), beside the C++ ones."""
        files = dict(CLEAN)
        files.update(extra or {})
        with tempfile.TemporaryDirectory() as root:
            for path, includes in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as source:
                    source.write('#pragma once\n' + ''.join(f'#include "{i}"\n' for i in includes))
            for path, text in dict(QML, **(texts or {})).items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as source:
                    source.write(text)
            with open(os.path.join(root, 'app', 'layers.txt'), 'w') as listing:
                listing.write(layers)
            problems, _ = check_layers.check(root)
        return problems

    def assertRefused(self, problems, *words):
        self.assertTrue(any(all(w in p for w in words) for p in problems),
                        f'no problem with {words} in {problems}')

    def test_the_clean_tree_passes(self):
        self.assertEqual(self.check(), [])

    def test_each_wrong_include_is_named_with_its_file_and_line(self):
        cases = [
            ('core into a feature', {'app/core/platform/clock.h': ['core/format/money.h', 'features/menu/models/dish.h']},
             ('app/core/platform/clock.h:3', 'core includes nothing above core')),
            ('core into the kit', {'app/core/format/money.cpp': ['shared/widgets/price_text.h']},
             ('app/core/format/money.cpp:2', 'core includes nothing above core')),
            ('the kit into a feature', {'app/shared/widgets/price_text.h': ['features/orders/models/order.h']},
             ('app/shared/widgets/price_text.h:2', 'the kit includes only core')),
            ('a feature into root', {'app/features/menu/models/dish.h': ['root/root_view.cpp']},
             ('app/features/menu/models/dish.h:2', 'a feature includes no root file')),
            ('a neighbour not written down', {'app/features/menu/models/dish.h': ['features/orders/models/order.h']},
             ('app/features/menu/models/dish.h:2', '"menu -> orders" is not in app/layers.txt')),
            ('a neighbour\'s screen part', {'app/features/orders/models/order.h': ['features/menu/presentation/menu_screen.h'],
                                           'app/features/menu/presentation/menu_screen.h': []},
             ('app/features/orders/models/order.h:2', "another feature's presentation/")),
        ]
        for name, extra, words in cases:
            with self.subTest(name):
                self.assertRefused(self.check(extra), *words)

    def test_a_folder_loop_is_refused_with_the_includes_that_make_it(self):
        problems = self.check({'app/features/menu/models/dish.h': ['features/menu/providers/menu_providers.h']})
        self.assertRefused(problems, 'folder loop between features/menu/models, features/menu/providers',
                           'app/features/menu/models/dish.h:2')

    def test_the_written_list_holds_no_loop_nor_a_stale_or_broken_line(self):
        self.assertRefused(self.check(layers=LAYERS + 'menu -> orders: a loop\n'), 'reach each other: menu, orders')
        self.assertRefused(self.check(layers=LAYERS + 'menu -> shell: nothing needs it\n'),
                           'app/layers.txt:2', 'no include needs "menu -> shell"')
        self.assertRefused(self.check(layers='orders menu\n'), 'app/layers.txt:1', 'expected')
        # The shell's own includes count too: a feature may not reach back up to the shell.
        self.assertRefused(self.check({'app/features/menu/models/dish.h': ['features/shell/models/shell_state.h'],
                                       'app/features/shell/models/shell_state.h': []},
                                      layers=LAYERS + 'menu -> shell: a loop through the shell\n'),
                           'reach each other: menu, orders, shell')

    def test_the_qml_modules_follow_the_same_edges(self):
        cases = [
            ('a feature\'s module into one it may not use',
             {'app/features/menu/presentation/DishCard.qml': 'import Quorvel.Kit\nimport Quorvel.Orders\nItem {}\n'},
             ('app/features/menu/presentation/DishCard.qml:2', 'Quorvel.Orders', '"menu -> orders" is not in')),
            ('C++ that opens a file of a module it may not use',
             {'app/features/menu/presentation/dish_editor.cpp':
                  'auto done = showAppDialog(view, {QStringLiteral("Quorvel.Orders"), QStringLiteral("Pick")}, {});\n'},
             ('app/features/menu/presentation/dish_editor.cpp:1', '"menu -> orders" is not in')),
            ('the kit into a feature',
             {'app/shared/widgets/PriceText.qml': 'import Quorvel.Kit\nimport Quorvel.Menu\nText {}\n'},
             ('app/shared/widgets/PriceText.qml:2', 'the kit imports only the kit')),
            ('a feature into the root\'s module',
             {'app/features/menu/presentation/DishCard.qml': 'import Quorvel.Kit\nimport Quorvel\nItem {}\n'},
             ('app/features/menu/presentation/DishCard.qml:2', 'a feature imports no root module')),
        ]
        self.assertEqual(self.check(), [])
        for name, texts, words in cases:
            with self.subTest(name):
                self.assertRefused(self.check(texts=texts), *words)
        # An edge only the QML needs is in use; a feature still inside the root's module imports it.
        legal = {'app/features/legal/presentation/LegalLink.qml': 'import Quorvel.Kit\nimport Quorvel.Legal\nText {}\n',
                 'app/features/menu/presentation/DishCard.qml': 'import Quorvel.Kit\nimport Quorvel.Legal\nItem {}\n'}
        self.assertEqual(self.check(texts=legal, layers=LAYERS + 'menu -> legal: a link to the terms\n'), [])
        self.assertEqual(self.check(texts={
            'app/features/menu/presentation/CMakeLists.txt': 'quorvel_qml(MODULE Quorvel FILES DishCard.qml)\n',
            'app/features/menu/presentation/DishCard.qml': 'import Quorvel.Kit\nimport Quorvel\nItem {}\n'}), [])

    def test_what_is_still_to_undo_passes_until_it_is_gone(self):
        back = {'app/features/menu/presentation/menu_screen.h': ['features/orders/presentation/ordering.cpp']}
        undo = LAYERS + 'undo menu -> orders: to take apart\n'
        self.assertEqual(self.check(back, layers=undo), [])
        self.assertRefused(self.check(layers=undo), 'no include needs "menu -> orders"')
        loop = {'app/core/format/money.h': ['core/platform/clock.h']}
        known = LAYERS + 'loop core/format core/platform: to take apart\n'
        self.assertEqual(self.check(loop, layers=known), [])
        self.assertRefused(self.check(layers=known), 'no longer reach each other')
        # A folder that joins a known loop is a new loop.
        self.assertRefused(self.check({'app/core/format/money.h': ['core/platform/clock.h', 'core/errors/failure.h'],
                                       'app/core/errors/failure.h': ['core/format/money.h']}, layers=known),
                           'folder loop between core/errors')


if __name__ == '__main__':
    unittest.main()
