#include "publisher/manifest_file.h"
#include "publisher/release.h"
#include "publisher/signing_key.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace korvel::test {
namespace {

/// The exit status of a program, -1 if it did not end so, and its output.
std::pair<int, QByteArray> run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput()};
}

struct PublisherTest : ::testing::Test {
    QTemporaryDir folder;
    const SigningKey key = *SigningKey::generate();

    QString path(const QString &name) const { return folder.filePath(name); }
    QString write(const QString &name, const QByteArray &content) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return path(name);
    }
    UpdateInfo package(const QString &file, const QString &version) const {
        return signedPackage(key, version, write(file, version.toUtf8())).value();
    }
    Result<QJsonObject> with(const QJsonObject &manifest, const QString &file, const QString &version) const {
        return withPackage(manifest, package(file, version), key.publicKey());
    }
};

TEST_F(PublisherTest, SignsAsOpenSslDoesWithAKeyFileThatIsPrivateAndNeverReplaced) {
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_s), file = path(u"key"_s);
    ASSERT_EQ(key.writeNew(file), QString());
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_NE(SigningKey::generate()->writeNew(file), QString());
    EXPECT_EQ(SigningKey::read(file).value().publicKey(), key.publicKey());
    if (!openssl.isEmpty()) {
        const UpdateInfo info = package(u"Korvel-2.0.pkg"_s, u"2.0"_s);
        const QString message = write(u"message"_s, "korvel-update/1\nKorvel-2.0.pkg\n2.0\n" + info.sha.toLatin1());
        EXPECT_EQ(run(openssl, {u"pkeyutl"_s, u"-sign"_s, u"-rawin"_s, u"-inkey"_s, file, u"-in"_s, message})
                      .second.toBase64(),
                  info.sig.toLatin1());
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(write(u"other"_s, "-----BEGIN PRIVATE KEY-----\n"), QFile::ReadOwner);
    for (const QString &bad : {u"key"_s, u"none"_s, u"other"_s})
        EXPECT_FALSE(SigningKey::read(path(bad))) << bad.toStdString();
}

TEST_F(PublisherTest, NamesTheReasonWhyAFileIsRefused) {
    const UpdateInfo right = package(u"Korvel-2.0-cn.pkg"_s, u"2.0"_s);
    EXPECT_EQ(fileRefusal(right, path(right.file)), QString());
    EXPECT_TRUE(fileRefusal(right, write(u"other.pkg"_s, "2.0")).contains(u"named"));
    EXPECT_TRUE(fileRefusal(right, write(right.file, "2.0 and more")).contains(u"bytes"));
    EXPECT_TRUE(fileRefusal(right, write(right.file, "2.1")).contains(u"hash"));
}

TEST_F(PublisherTest, ANewerPackageReplacesTheOneOfItsEditionAndTheRestStays) {
    const QJsonObject foreign{{u"platform"_s, u"else"_s}, {u"note"_s, 7}};
    QJsonObject manifest{{u"note"_s, u"kept"_s}, {u"packages"_s, QJsonArray{foreign}}};
    manifest = with(manifest, u"Korvel-1.9-CN.pkg"_s, u"1.9"_s).value();
    manifest = with(manifest, u"Korvel-1.9.pkg"_s, u"1.9"_s).value();
    manifest = with(manifest, u"Korvel-1.10-cn.pkg"_s, u"1.10"_s).value();
    const QJsonArray packages = manifest.value(u"packages").toArray();
    EXPECT_EQ(packages, (QJsonArray{foreign, entryOf(package(u"Korvel-1.10-cn.pkg"_s, u"1.10"_s)),
                                    entryOf(package(u"Korvel-1.9.pkg"_s, u"1.9"_s))}));
    EXPECT_EQ(packages[1].toObject().value(u"platform"), u"mac-cn"_s);
    EXPECT_EQ(packages[2].toObject().value(u"platform"), u"mac"_s);
    EXPECT_EQ(manifest.value(u"note"), u"kept"_s);

    EXPECT_EQ(with(manifest, u"Korvel-1.9.pkg"_s, u"1.9"_s).value(), manifest); // the same again
    // An older one, one of the same version with another content, and names and versions that no tray takes.
    for (const auto &[file, version] : {std::pair{u"Korvel-1.9-cn.pkg"_s, u"1.9"_s},
                                        {u"Another.pkg"_s, u"1.9.0"_s},
                                        {u".hidden.pkg"_s, u"2.0"_s},
                                        {u"Korvel.dmg"_s, u"2.0"_s},
                                        {u"Korvel-2.0.pkg"_s, u"2.0-beta"_s}})
        EXPECT_FALSE(with(manifest, file, version)) << file.toStdString();
    EXPECT_FALSE(with({{u"packages"_s, u"none"_s}}, u"Korvel-2.0.pkg"_s, u"2.0"_s));
    EXPECT_FALSE(signedPackage(key, u"2.0"_s, write(u"empty.pkg"_s, "")));
    EXPECT_FALSE(signedPackage(key, u"2.0"_s, write(u"Korvel-2.0-trial-cn.pkg"_s, "x")));
}

TEST_F(PublisherTest, TheProgramSignsAndVerifiesAndKeepsTheManifestWhenItRefuses) {
    const QString program = QStringLiteral(KORVEL_PUBLISH_PROGRAM), manifest = path(u"manifest"_s),
                  keyFile = path(u"key"_s);
    const QString publicKey = QString::fromLatin1(run(program, {u"make-key"_s, keyFile}).second.trimmed());
    EXPECT_EQ(publicKey, SigningKey::read(keyFile).value().publicKey());
    EXPECT_EQ(run(program, {u"make-key"_s, keyFile}).first, 1);
    const auto sign = [&](const QString &version, const QStringList &packages) {
        const QStringList options{u"--key"_s, keyFile, u"--version"_s, version, u"--manifest"_s, manifest};
        return run(program, QStringList{u"sign"_s} + options + packages).first;
    };
    const auto verify = [&](const QString &edition, const QString &installed, const QString &package) {
        const QStringList options{u"--public-key"_s, publicKey, u"--edition"_s, edition, u"--installed"_s, installed};
        return run(program, QStringList{u"verify"_s} + options + QStringList{manifest, package}).first;
    };
    const QString cn = write(u"Korvel-2.0-cn.pkg"_s, "c"), intl = write(u"Korvel-2.0.pkg"_s, "i");
    EXPECT_EQ(sign(u"2.0"_s, {cn, intl}), 0);
    const QByteArray before = readManifest(manifest).value();
    EXPECT_EQ(sign(u"2.1"_s, {cn, write(u"Korvel 2.1.pkg"_s, "x")}), 1);
    EXPECT_EQ(readManifest(manifest).value(), before) << "all or none";
    EXPECT_EQ(sign(u"2.0"_s, {}), 2);
    EXPECT_EQ(verify(u"cn"_s, u"1.9"_s, cn), 0);
    EXPECT_EQ(verify(u"intl"_s, u"2.0"_s, intl), 1);
    EXPECT_EQ(verify(u"intl"_s, u"1.9"_s, cn), 1);
    EXPECT_EQ(verify(u"else"_s, u"1.9"_s, cn), 2);
    EXPECT_FALSE(readManifest(write(u"large"_s, QByteArray((1 << 20) + 1, ' ')))) << "more than a tray reads";
    write(u"manifest"_s, "[]");
    EXPECT_EQ(sign(u"3.0"_s, {cn}), 1);
    EXPECT_EQ(readManifest(manifest).value(), "[]") << "a file that is no manifest stays";
}

} // namespace
} // namespace korvel::test
