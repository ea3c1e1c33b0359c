#pragma once
// One node of the category tree: a category with its own dishes and its
// sub-categories. The tree has at most two levels. Nodes own their
// sub-nodes; the parent link does not own its parent; dishes are shared with
// the menu database's dish list.

#include "NSCaipClass.h"
#include "NSCplbClass.h"

#include <QList>
#include <QString>
#include <memory>

class NSCplbTreeClass;
using CplbTreePtr = std::shared_ptr<NSCplbTreeClass>;

class NSCplbTreeClass {
public:
    NSCplbTreeClass() = default; // no category record, no dishes, no sub-categories
    explicit NSCplbTreeClass(std::shared_ptr<NSCplbClass> record) : cplb(std::move(record)) {}

    QList<CplbTreePtr> subCplbTrees;
    QList<CaipPtr> caips;
    std::shared_ptr<NSCplbClass> cplb;
    // Set only for a sub-category placed right under the top-level category placed last.
    std::weak_ptr<NSCplbTreeClass> superCplbTree;

    // The category id, or a null text for a node without a record.
    QString categoryId() const { return cplb ? cplb->m_strUid : QString(); }

    // What the tree builder keeps from one placement to the next: the
    // top-level node and the sub-category placed last. Reset it when a new
    // tree is started, so a build never reaches a node of an earlier tree.
    struct Cursor {
        CplbTreePtr lastRootCplbTree;
        CplbTreePtr lastSubCplbTree;
        void reset() { lastRootCplbTree.reset(), lastSubCplbTree.reset(); }
    };

    // Places a node (in category-file order) into the two-level tree whose
    // top-level list is `trees`. A top-level category names itself as parent;
    // anything else goes under the top-level category placed last, a third
    // level replacing its own parent there. Clears *isOneLevel whenever the node
    // is not a top-level one. A sub-category before any top-level one is dropped.
    static void addCplbTreeToCplbTrees(const CplbTreePtr& node, QList<CplbTreePtr>& trees, Cursor& cursor,
                                       bool* isOneLevel = nullptr);
    // Appends the dish to the node of its category.
    static void addCaipToCplbTrees(const CaipPtr& caip, const QList<CplbTreePtr>& trees);
    // Depth first, each node before its sub-categories; null when no node has the id.
    static CplbTreePtr getCplbTreeFromCplbTrees(const QString& id, const QList<CplbTreePtr>& trees);

    // The nodes that addCaipToCplbTrees() would append a dish of this category
    // to, in the same order. Loaders look them up once per category.
    static QList<NSCplbTreeClass*> nodesForCategory(const QString& id, const QList<CplbTreePtr>& trees);
};
