#include "NSCplbTreeClass.h"

namespace {
// Equality of ids as texts; a node without a record matches nothing.
bool sameId(const NSCplbTreeClass* node, const QString& id) { return node && node->cplb && node->cplb->m_strUid == id; }
} // namespace

void NSCplbTreeClass::addCplbTreeToCplbTrees(const CplbTreePtr& node, QList<CplbTreePtr>& trees, Cursor& cursor,
                                             bool* isOneLevel) {
    if (!node) return;
    const QString parent = node->cplb ? node->cplb->m_strCtparentid : QString();
    NSCplbTreeClass* root = cursor.lastRootCplbTree.get();

    if (node->cplb && node->cplb->m_strUid == parent) {
        trees.append(node);
        cursor.lastRootCplbTree = node;
        return;
    }
    if (isOneLevel) *isOneLevel = false;
    if (root && sameId(root, parent)) {
        root->subCplbTrees.append(node);
        node->superCplbTree = cursor.lastRootCplbTree;
    } else if (sameId(cursor.lastSubCplbTree.get(), parent)) {
        // A third level: it takes its parent's place, so the tree keeps two levels.
        if (root) {
            root->subCplbTrees.removeAll(cursor.lastSubCplbTree);
            root->subCplbTrees.append(node);
        }
    } else if (root) {
        root->subCplbTrees.append(node);
    }
    cursor.lastSubCplbTree = node;
}

void NSCplbTreeClass::addCaipToCplbTrees(const CaipPtr& caip, const QList<CplbTreePtr>& trees) {
    if (!caip) return;
    for (NSCplbTreeClass* n : nodesForCategory(caip->m_strCategory, trees)) n->caips.append(caip);
}

namespace {
// A match ends the walk of its own list only; a walk of sub-categories that
// found nothing, or something, lets the outer list go on to its next node.
void collect(const QString& id, const QList<CplbTreePtr>& trees, QList<NSCplbTreeClass*>& out) {
    for (const CplbTreePtr& n : trees) {
        if (sameId(n.get(), id)) {
            out.append(n.get());
            return;
        }
        if (n && !n->subCplbTrees.isEmpty()) collect(id, n->subCplbTrees, out);
    }
}
} // namespace

QList<NSCplbTreeClass*> NSCplbTreeClass::nodesForCategory(const QString& id, const QList<CplbTreePtr>& trees) {
    QList<NSCplbTreeClass*> out;
    collect(id, trees, out);
    return out;
}

CplbTreePtr NSCplbTreeClass::getCplbTreeFromCplbTrees(const QString& id, const QList<CplbTreePtr>& trees) {
    for (const CplbTreePtr& n : trees) {
        if (sameId(n.get(), id)) return n;
        if (n && !n->subCplbTrees.isEmpty())
            if (CplbTreePtr found = getCplbTreeFromCplbTrees(id, n->subCplbTrees)) return found;
    }
    return nullptr;
}
