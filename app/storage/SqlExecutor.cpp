/*
 * Sends deletes, batches and single statements to the worker as jobs through run, which awaits
 * admit first. A batch is one job, so its statements run back to back on the connection.
 */
#include "storage/SqlExecutor.h"

#include "storage/Connection.h"

namespace storage {

QCoro::Task<int> SqlExecutor::deleteWhere(const TableInfo &table, const Expr &where)
{
    const StatementResult result = co_await execute(statements::remove(table, where));
    co_return result.changes;
}

QCoro::Task<int> SqlExecutor::deleteAll(const TableInfo &table)
{
    const StatementResult result = co_await execute(statements::remove(table, {}));
    co_return result.changes;
}

QCoro::Task<> SqlExecutor::batch(std::function<void(Batch &)> build)
{
    Batch batch;
    build(batch);
    // An empty batch returns before admit, so it neither waits nor fails.
    if (batch.statements().isEmpty())
        co_return;
    co_await run<void>([statements = batch.statements()](Connection &c) {
        // A savepoint works both inside an open transaction and on its own,
        // where it begins and commits one.
        const QString name = QStringLiteral("batch");
        c.savepoint(name);
        try {
            for (const Statement &statement : statements)
                c.run(statement);
        } catch (...) {
            // Undoes the statements that ran before the failing one; the rethrow then carries the
            // error to the awaiting caller.
            c.rollbackSavepoint(name);
            throw;
        }
        c.releaseSavepoint(name);
    });
}

QCoro::Task<StatementResult> SqlExecutor::execute(Statement statement)
{
    // An update whose change set holds nothing ends here and reports 0 rows.
    if (statement.isEmpty())
        co_return StatementResult{};
    co_return co_await run<StatementResult>(
            [statement = std::move(statement)](Connection &c) { return c.run(statement); });
}

QCoro::Task<> Transaction::admit()
{
    // runOutermost clears m_open only after its commit or rollback has run, so those two still
    // pass.
    if (!m_open)
        throw DatabaseError(QStringLiteral("The transaction has already ended"));
    co_return;
}

} // namespace storage
