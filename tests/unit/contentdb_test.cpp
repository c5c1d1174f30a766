#include "contentdb/content_database.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace nivra {
namespace {

TEST(PackageKey, RemovesEveryZipInOneScanFromTheLeft)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Bible_KRV.zip", "Bible_KRV"},
        {"a.zip.zip", "a"},
        {"a.zip.b", "a.b"},
        {"A.ZIP", "A.ZIP"},
        {"a.Zip", "a.Zip"},
        {"a.z.zipip", "a.zip"},  // what meets after a removal is not searched again
        {".zip", ""},
        {"", ""},
        {"plain", "plain"},
        {"a.zi", "a.zi"},
        {"한글.zip", "한글"},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(PackageKey(name), key) << name;
}

TEST(OpenContentDatabase, ClosesFirstThenOpensWithTheFreshString)
{
    fakes::Events events;
    fakes::FakeDatabase db(events);
    OpenContentDatabase(db, "C:\\a\\", "1");
    OpenContentDatabase(db, "C:\\b\\", "2");
    EXPECT_EQ(events, (fakes::Events{"db close", "db open", "db close", "db open"}));
    EXPECT_NE(db.connectionString.find("C:\\b\\KuvrellViewer.mdb"), std::string::npos);
    db.failOpen = true;
    EXPECT_THROW(OpenContentDatabase(db, "C:\\c\\", "3"), Error);
    EXPECT_FALSE(db.IsOpen());
}

TEST(ToPositional, TurnsNamedMarkersIntoPositionalOnes)
{
    auto st = ToPositional("update t set a = :p1, b = ':p9' where c = :p2 and d = :p1");
    EXPECT_EQ(st.text, "update t set a = ?, b = ':p9' where c = ? and d = ?");
    EXPECT_EQ(st.names, (std::vector<std::string>{"p1", "p2", "p1"}));
    EXPECT_EQ(ToPositional("a :: b : c").text, "a :: b : c");
}

TEST(RunVersionStatement, PassesFlagAndKeyAsParameters)
{
    fakes::Events events;
    fakes::FakeDatabase db(events);
    db.SetConnected(true);
    ParameterQuery query(db);
    RunVersionStatement(query, "it's; drop table tblConfig.zip", true);
    RunVersionStatement(query, "b.zip", false);
    ASSERT_EQ(db.statements.size(), 2u);
    EXPECT_EQ(db.statements[0].text, "update tblConfig\r\nset fVersion = ?\r\nwhere fAppName = ?\r\n");
    EXPECT_EQ(db.Flags(), (std::vector<std::pair<std::string, bool>>{{"it's; drop table tblConfig", true},
                                                                      {"b", false}}));
}

TEST(ParameterQuery, RefusesUnknownOrMissingParameters)
{
    fakes::Events events;
    fakes::FakeDatabase db(events);
    db.SetConnected(true);
    ParameterQuery query(db);
    query.AddSQL("update t set a = :p1");
    EXPECT_THROW(query.SetParameter("p2", true), Error);
    EXPECT_THROW(query.ExecSQL(), Error);
    query.SetParameter("p1", true);
    query.ClearSQL();
    query.AddSQL("update t set a = :p1");
    EXPECT_THROW(query.ExecSQL(), Error);  // a new text takes new values
}

}  // namespace
}  // namespace nivra
