#include "exchange/ed25519.h"
#include "exchange/sha256.h"
#include "publisher/manifest_file.h"
#include "publisher/release.h"
#include "publisher/signing_key.h"
#include "update/manifest.h"
#include "update/signature.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace korvel::test {
namespace {

struct Ended {
    int status = -1;
    QByteArray output = {};
    QByteArray errors = {};
};

Ended run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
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
    /// Why a mainland tray of version 1.9 does not offer what this manifest holds.
    QString refusal(const QJsonObject &manifest) const {
        return judge(trayWith(u"cn"_s, key.publicKey(), u"1.9"_s), QJsonDocument(manifest).toJson()).refusal;
    }
};

QJsonObject manifestOf(const UpdateInfo &info) { return {{u"packages"_s, QJsonArray{entryOf(info)}}}; }

TEST_F(PublisherTest, SignsAsThePublishedVectorsDo) {
    struct Vector { // RFC 8032, section 7.1, tests 1 to 3
        const char *seed, *publicKey, *message, *signature;
    };
    for (const Vector &each :
         {Vector{
              "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5"
              "f0595bbe24655141438e7a100b"},
          Vector{
              "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
              "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
              "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2e"
              "aeb4302aeeb00d291612bb0c00"},
          Vector{
              "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
              "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
              "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15"
              "e9716ed28dc027beceea1ec40a"}}) {
        const SigningKey known = *SigningKey::fromSeed(QByteArray::fromHex(each.seed));
        const QString publicKey = QString::fromLatin1(QByteArray::fromHex(each.publicKey).toBase64());
        EXPECT_EQ(known.publicKey(), publicKey);
        EXPECT_EQ(known.sign(QByteArray::fromHex(each.message)).toHex(), each.signature);

        UpdateInfo info{.ver = u"2.0"_s, .file = u"a.pkg"_s, .sha = QString(64, u'0')};
        info.sig = signatureOf(known, info);
        const auto proof = updateSignature(trayWith(u"cn"_s, publicKey, {}), info);
        EXPECT_TRUE(proof && ed25519Valid(*proof));
    }
    EXPECT_FALSE(SigningKey::fromSeed(QByteArray(31, 'x')));
}

TEST_F(PublisherTest, AgreesWithOpenSslOnHashesAndSignatures) {
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_EQ(key.writeNew(path(u"key"_s)), QString());
    const UpdateInfo info = package(u"Korvel-2.0.pkg"_s, u"2.0"_s);
    const QString file = path(u"Korvel-2.0.pkg"_s);
    EXPECT_EQ(run(openssl, {u"dgst"_s, u"-sha256"_s, u"-r"_s, file}).output.left(64), info.sha.toLatin1());

    const QString message = write(u"message"_s, "korvel-update/1\nKorvel-2.0.pkg\n2.0\n" + info.sha.toLatin1());
    const Ended signing =
        run(openssl, {u"pkeyutl"_s, u"-sign"_s, u"-rawin"_s, u"-inkey"_s, path(u"key"_s), u"-in"_s, message});
    EXPECT_EQ(signing.output.toBase64(), info.sig.toLatin1()) << signing.errors.toStdString();

    ASSERT_EQ(run(openssl, {u"genpkey"_s, u"-algorithm"_s, u"ED25519"_s, u"-out"_s, path(u"theirs"_s)}).status, 0);
    QFile::setPermissions(path(u"theirs"_s), QFile::ReadOwner);
    const Ended theirs = run(openssl, {u"pkey"_s, u"-in"_s, path(u"theirs"_s), u"-pubout"_s, u"-outform"_s, u"DER"_s});
    EXPECT_EQ(SigningKey::read(path(u"theirs"_s)).value().publicKey(),
              QString::fromLatin1(theirs.output.right(32).toBase64()));
}

TEST_F(PublisherTest, AKeyFileIsPrivateAndNeverReplaced) {
    ASSERT_EQ(key.writeNew(path(u"key"_s)), QString());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path(u"key"_s)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(SigningKey::generate()->writeNew(path(u"key"_s)), QString());
    EXPECT_EQ(SigningKey::read(path(u"key"_s)).value().publicKey(), key.publicKey());
    EXPECT_NE(SigningKey::generate()->publicKey(), key.publicKey());

    QFile::setPermissions(path(u"key"_s), QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_FALSE(SigningKey::read(path(u"key"_s)));
    EXPECT_FALSE(SigningKey::read(path(u"none"_s)));
    QFile::setPermissions(write(u"other"_s, "-----BEGIN PRIVATE KEY-----\n"), QFile::ReadOwner);
    EXPECT_FALSE(SigningKey::read(path(u"other"_s)));
}

TEST_F(PublisherTest, SaysWhyATrayRefuses) {
    const UpdateInfo right = package(u"Korvel-2.0-cn.pkg"_s, u"2.0"_s);
    ASSERT_EQ(refusal(manifestOf(right)), QString());
    const auto changed = [&](auto change, bool signsAgain) {
        UpdateInfo info = right;
        change(info);
        info.sig = signsAgain ? signatureOf(key, info) : info.sig;
        return refusal(manifestOf(info));
    };
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.ver = u"1.9.0"_s; }, true).contains(u"not newer"));
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.ver = u"2.0.0.0.1"_s; }, true).contains(u"no version"));
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.file = u"a b-cn.pkg"_s; }, true).contains(u"no safe name"));
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.sha = i.sha.toUpper(); }, true).contains(u"hexadecimal"));
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.file = u"Korvel-2.0.pkg"_s; }, true).contains(u"no package for"));
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.ver = u"2.1"_s; }, false).contains(u"signature"));
    EXPECT_TRUE(changed([](UpdateInfo &i) { i.sig.chop(4); }, false).contains(u"signature"));
    EXPECT_EQ(changed([](UpdateInfo &i) { i.bytes = 1; }, false), QString()) << "the size is not signed";
    EXPECT_NE(judge(trayWith(u"cn"_s, SigningKey::generate()->publicKey(), u"1.9"_s),
                    QJsonDocument(manifestOf(right)).toJson())
                  .refusal,
              QString());

    EXPECT_EQ(fileRefusal(right, path(right.file)), QString());
    EXPECT_TRUE(fileRefusal(right, write(u"other.pkg"_s, "2.0")).contains(u"named"));
    EXPECT_TRUE(fileRefusal(right, write(right.file, "2.0 and more")).contains(u"bytes"));
    EXPECT_TRUE(fileRefusal(right, write(right.file, "2.1")).contains(u"hash"));
}

TEST_F(PublisherTest, ANewerPackageTakesThePlaceOfItsEditionsAndAllElseStays) {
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

    EXPECT_EQ(with(manifest, u"Korvel-1.9.pkg"_s, u"1.9"_s).value(), manifest) << "the same again";
    EXPECT_FALSE(with(manifest, u"Korvel-1.9-cn.pkg"_s, u"1.9"_s)) << "older";
    EXPECT_FALSE(with(manifest, u"Another.pkg"_s, u"1.9.0"_s)) << "of that version, but another";
    EXPECT_FALSE(with(manifest, u".hidden.pkg"_s, u"2.0"_s));
    EXPECT_FALSE(with(manifest, u"Korvel.dmg"_s, u"2.0"_s));
    EXPECT_FALSE(with(manifest, u"Korvel-2.0.pkg"_s, u"2.0-beta"_s));
    EXPECT_FALSE(with({{u"packages"_s, u"none"_s}}, u"Korvel-2.0.pkg"_s, u"2.0"_s));
    EXPECT_FALSE(signedPackage(key, u"2.0"_s, write(u"empty.pkg"_s, "")));
    EXPECT_FALSE(signedPackage(key, u"2.0"_s, write(u"Korvel-2.0-trial-cn.pkg"_s, "x")));
}

TEST_F(PublisherTest, TheProgramMakesSignsAndVerifiesAndLeavesTheManifestWhenItRefuses) {
    const QString program = QStringLiteral(KORVEL_PUBLISH_PROGRAM), manifest = path(u"manifest"_s);
    const Ended made = run(program, {u"make-key"_s, path(u"key"_s)});
    const QString publicKey = QString::fromLatin1(made.output.trimmed());
    EXPECT_EQ(publicKey, SigningKey::read(path(u"key"_s)).value().publicKey());
    EXPECT_EQ(run(program, {u"make-key"_s, path(u"key"_s)}).status, 1);

    const auto sign = [&](const QString &version, const QStringList &packages) {
        return run(program, QStringList{u"sign"_s, u"--key"_s, path(u"key"_s), u"--version"_s, version, u"--manifest"_s,
                                        manifest} +
                                packages)
            .status;
    };
    const QString cn = write(u"Korvel-2.0-cn.pkg"_s, "c"), intl = write(u"Korvel-2.0.pkg"_s, "i");
    EXPECT_EQ(sign(u"2.0"_s, {cn, intl}), 0);
    const QByteArray before = readManifest(manifest).value();
    EXPECT_EQ(sign(u"2.1"_s, {cn, write(u"Korvel 2.1.pkg"_s, "x")}), 1);
    EXPECT_EQ(readManifest(manifest).value(), before) << "all or none";
    EXPECT_EQ(sign(u"2.0"_s, {}), 2);

    const auto verify = [&](const QString &edition, const QString &installed, const QString &package) {
        return run(program, {u"verify"_s, u"--public-key"_s, publicKey, u"--edition"_s, edition, u"--installed"_s,
                             installed, manifest, package})
            .status;
    };
    EXPECT_EQ(verify(u"cn"_s, u"1.9"_s, cn), 0);
    EXPECT_EQ(verify(u"intl"_s, u"1.9"_s, intl), 0);
    EXPECT_EQ(verify(u"intl"_s, u"2.0"_s, intl), 1);
    EXPECT_EQ(verify(u"intl"_s, u"1.9"_s, cn), 1);
    EXPECT_EQ(verify(u"else"_s, u"1.9"_s, cn), 2);

    EXPECT_FALSE(readManifest(write(u"large"_s, QByteArray((1 << 20) + 1, ' ')))) << "more than a tray reads";
    write(u"manifest"_s, "[]");
    EXPECT_EQ(sign(u"3.0"_s, {cn}), 1);
    EXPECT_EQ(readManifest(manifest).value(), "[]") << "what is no manifest is not replaced";
}

} // namespace
} // namespace korvel::test
