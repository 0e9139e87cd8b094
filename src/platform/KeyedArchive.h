#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

/// Reads keyed archives, the older form of saved data: a property-list dictionary with the keys
/// "$archiver", "$top" (whose "root" names the root object) and "$objects" (the objects, which
/// name one another by UID, the index into "$objects").
///
/// Decoded: strings (and "$null", which becomes an invalid QVariant), numbers, booleans, data and
/// dates as stored, and objects of the classes NSDictionary and NSMutableDictionary (QVariantMap,
/// string keys only), NSArray, NSMutableArray, NSSet, NSMutableSet, NSOrderedSet and
/// NSMutableOrderedSet (QVariantList), NSString and NSMutableString, NSData and NSMutableData,
/// NSDate (QDateTime) and NSNull (an invalid QVariant). Any other class, a UID out of range, an
/// object that contains itself and nesting deeper than `maximumDepth` are refused with a
/// message; an object shared by several containers is decoded once.
namespace KeyedArchive {

constexpr int maximumDepth = 256;

/// Whether a parsed property list is a keyed archive (a dictionary holding "$archiver").
bool isKeyedArchive(const QVariant& propertyList);

/// The decoded root object of a parsed keyed archive.
Result<QVariant> rootObject(const QVariantMap& archive);

/// Parses binary or XML property-list bytes and decodes their root object.
Result<QVariant> decode(const QByteArray& bytes);

}
